#pragma once

#include "core/widgets/widgets_fwd.h"
#include "features/void_confirm/void_confirm_model.h"
#include "features/void_confirm/void_pin_check.h"

#include "core/widgets/dialogs.h"

#include <functional>

namespace state {
class ProviderContainer;
}

namespace features::void_confirm {

struct VoidConfirmSetup {
    QString title;
    QString confirmLabel;
    std::optional<QString> storedHash;  // the settings' voidPinHash
    QString actor;
    std::optional<QString> warning;
    VoidPinCheck check;  // empty: the device's own hash only
};

// A reason to pick and, when the restaurant has a void PIN, the PIN. Closes with a
// {"reason", "confirmedBy"} map, or without an answer on "Keep". A tap outside does not close it.
class VoidConfirmDialog : public DialogRoute {
    Q_OBJECT
public:
    explicit VoidConfirmDialog(VoidConfirmSetup setup, QWidget *parent = nullptr);

    static VoidConfirmDialog *open(QWidget *from, VoidConfirmSetup setup);
    static std::optional<VoidConfirmResult> resultOf(const QVariant &answer);

    bool pinRequired() const { return pinRequired_; }
    bool busy() const { return busy_; }

private:
    void selectReason(int index);
    void showError(const QString &error);
    void confirm();

    VoidConfirmSetup setup_;
    bool pinRequired_;
    bool busy_ = false;
    QButtonGroup *reasons_;
    AppTextField *otherReason_;
    AppTextField *pin_ = nullptr;
    QLabel *error_;
    AppButton *confirm_;
};

// Reads the settings and the session, opens the dialog over the window of `from`, and answers
// the reason and the actor, or none when the user kept the bill or order.
QCoro::Task<std::optional<VoidConfirmResult>> showVoidConfirm(QWidget *from, state::ProviderContainer &container,
                                                              QString confirmLabel, QString title,
                                                              std::optional<QString> warning = std::nullopt);

}  // namespace features::void_confirm
