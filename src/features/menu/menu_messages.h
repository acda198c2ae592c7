#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QCoroTask>
#include <QString>

namespace features::menu {

// A snack bar over the window of `from` (4 seconds).
void showMenuMessage(QWidget *from, const QString &text);

// Starts a menu operation without waiting for it; a store error shows as the snack bar
// "<failure>: <error>" over the window of `from` while that window is there.
void runMenuOperation(QWidget *from, QCoro::Task<> operation, QString failure);

}  // namespace features::menu
