#pragma once

#include "core/widgets/dialogs.h"
#include "models/waiter_order.h"

#include <QCoroTask>

#include <vector>

namespace features::dayclose {

// The kitchen orders no bill covers, with "Not now" and "Close all <n>" (its answer: true).
class UnbilledKotDialog : public DialogRoute {
    Q_OBJECT
public:
    explicit UnbilledKotDialog(const std::vector<WaiterOrder> &orders);
};

UnbilledKotDialog *openUnbilledKotDialog(QWidget *from, const std::vector<WaiterOrder> &orders);
// True only for "Close all <n>"; a dismissed dialog answers no.
QCoro::Task<bool> showUnbilledKotDialog(QWidget *from, std::vector<WaiterOrder> orders);

// A message with one "OK" button; completes when it closes.
DialogRoute *openNoticeDialog(QWidget *from, const QString &title, const QString &text);
QCoro::Task<> showNoticeDialog(QWidget *from, QString title, QString text);

}  // namespace features::dayclose
