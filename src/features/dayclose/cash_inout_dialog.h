#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/widgets_fwd.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

namespace features::dayclose {

// Cash put into the drawer (cashIn) or taken out of it during the shift `sessionId`, written
// through the cash sessions of `container`.
class CashInOutDialog : public DialogRoute {
    Q_OBJECT
public:
    CashInOutDialog(QWidget *caller, state::ProviderContainer &container, bool cashIn, QString sessionId);

private:
    void save();

    QPointer<QWidget> caller_;
    state::ProviderContainer *container_;
    bool cashIn_;
    QString sessionId_;
    bool saving_ = false;
    AppTextField *amount_;
    AppTextField *reason_;
    AppButton *cancel_;
    AppButton *save_;
};

// Opens the dialog over `caller`; completes when it has closed. The outcome is the movement
// written and a snack bar on `caller`.
CashInOutDialog *openCashInOutDialog(QWidget *caller, state::ProviderContainer &container, bool cashIn,
                                     const QString &sessionId);
QCoro::Task<> showCashInOutDialog(QWidget *caller, state::ProviderContainer &container, bool cashIn, QString sessionId);

}  // namespace features::dayclose
