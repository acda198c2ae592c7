/*
 * Asks for a time of day in a modal dialog and hands it back through a coroutine: pick() creates
 * the dialog, and the button pressed decides what the awaiting caller receives.
 */
#include "features/settings/time_picker_dialog.h"

#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"

#include <QTimeEdit>
#include <QVBoxLayout>

namespace features::settings {

TimePickerDialog::TimePickerDialog(const QString &title, QTime initial, QWidget *parent)
    : DialogRoute(title, true, parent), edit_(new QTimeEdit(initial)) {
    setObjectName(QStringLiteral("timePicker"));
    setMaxWidth(320);
    edit_->setObjectName(QStringLiteral("timePicker.time"));
    edit_->setDisplayFormat(QStringLiteral("HH:mm"));
    body()->addWidget(edit_);
    // Closing without a value is what pick() returns as no answer.
    auto *cancel = AppButton::outlined(QStringLiteral("Cancel"), [this] { close(); });
    cancel->setObjectName(QStringLiteral("timePicker.cancel"));
    // The time is read at the press, so it includes the last edit.
    auto *ok = AppButton::primary(QStringLiteral("OK"), [this] { close(edit_->time()); });
    ok->setObjectName(QStringLiteral("timePicker.ok"));
    body()->addLayout(actionRow({cancel, ok}));
}

QCoro::Task<std::optional<QTime>> TimePickerDialog::pick(QWidget *from, QString title, QTime initial) {
    return answerAs<QTime>(from, new TimePickerDialog(title, initial));
}

}  // namespace features::settings
