#pragma once

// The pieces the delivery and credit customer dialogs share.

#include "core/theme/icon.h"
#include "core/widgets/widgets_fwd.h"

#include <QString>

#include <functional>

namespace features::cashier {

// An emoji mark, the title and the line under it.
QWidget *customerDialogHeader(Icon::Name mark, const QString &title, const QString &subtitle);
// "Mobile number *" with a phone keyboard.
AppTextField *mobileField(const QString &objectName);
// A field whose words are capitalised as they are typed.
AppTextField *nameField(const QString &hint, const QString &objectName);
// The returning-customer line, hidden at first.
QWidget *returningLine(const QString &text, const QString &objectName);
// "CANCEL" and the confirm button twice as wide.
QHBoxLayout *cancelConfirmRow(AppButton *cancel, AppButton *confirm);
// The confirm button at full strength, or at 40 % while it may not act.
void setConfirmAllowed(AppButton *confirm, bool allowed);

}  // namespace features::cashier
