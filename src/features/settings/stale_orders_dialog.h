#pragma once

#include "core/widgets/dialogs.h"

#include <QCoroTask>

namespace features::settings {

struct StaleClearConfirmation;

// The question before old kitchen orders are closed: the counts, the amber "Not cleared" line,
// "Cancel" ("staleOrders.cancel") and "Clear <n>" ("staleOrders.confirm").
class StaleOrdersDialog : public DialogRoute {
    Q_OBJECT
public:
    explicit StaleOrdersDialog(const StaleClearConfirmation &question, QWidget *parent = nullptr);
    // True only for the clear button.
    static QCoro::Task<bool> ask(QWidget *from, const StaleClearConfirmation &question);
};

}  // namespace features::settings
