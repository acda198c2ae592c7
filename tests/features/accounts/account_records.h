#pragma once

// A money account of the tests, named by its id, taking the payment methods given.

#include "models/money_account.h"

#include <QString>
#include <QStringList>

#include <utility>

namespace account_testing {

inline MoneyAccount account(const QString &id, QStringList methods, bool active = true) {
    MoneyAccount a;
    a.id = id;
    a.name = id;
    a.methods = std::move(methods);
    a.isActive = active;
    return a;
}

}  // namespace account_testing
