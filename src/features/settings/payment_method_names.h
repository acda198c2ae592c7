#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Why a restaurant's own payment method may not be called `name`, or none when the name is
// acceptable. The name is judged trimmed; `existing` are the methods already configured.
std::optional<QString> customPaymentMethodNameError(const QString &name, const QStringList &existing);
