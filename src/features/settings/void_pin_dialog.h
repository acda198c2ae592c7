#pragma once

#include "core/widgets/dialogs.h"
#include "core/widgets/widgets_fwd.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace features::settings {

// "Set Void / Cancel PIN": a new PIN and its confirmation (digits, at most 6, hidden). "Save"
// answers the PIN once it has 4 digits and both match; "Cancel" or a tap beside it answers
// none. Controls: "voidPinDialog.pin", ".confirm", ".error", ".save", ".cancel".
class VoidPinDialog : public DialogRoute {
    Q_OBJECT
public:
    explicit VoidPinDialog(QWidget *parent = nullptr);

    // Opens the dialog over the window of `from` and waits for the PIN.
    static QCoro::Task<std::optional<QString>> ask(QWidget *from);

private:
    void save();

    AppTextField *pin_;
    AppTextField *confirm_;
    QLabel *error_;
};

}  // namespace features::settings
