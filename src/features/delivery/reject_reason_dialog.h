#pragma once

// "Why reject this order?": a preset reason or a typed one; the answer is the reason, or none
// when the order is kept or the dialog closed.

#include "core/widgets/dialogs.h"
#include "core/widgets/widgets_fwd.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace features::delivery {

class RejectReasonDialog : public DialogRoute {
    Q_OBJECT
public:
    RejectReasonDialog();

private:
    void choose(int index);
    void refresh();

    std::optional<QString> selected_;
    bool other_ = false;
    QLineEdit *typed_;
    AppButton *reject_;
};

QCoro::Task<std::optional<QString>> showRejectReasonDialog(QWidget *from);

}  // namespace features::delivery
