#pragma once

#include "core/widgets/dialogs.h"
#include "core/widgets/widgets_fwd.h"

#include <QCoroTask>
#include <QTime>

#include <optional>

namespace features::settings {

// A small dialog with a time field ("HH:mm"); "OK" answers the time, "Cancel" or a tap beside
// it answers none. Controls: "timePicker.time", "timePicker.ok", "timePicker.cancel".
class TimePickerDialog : public DialogRoute {
    Q_OBJECT
public:
    explicit TimePickerDialog(const QString &title, QTime initial, QWidget *parent = nullptr);
    QTimeEdit *timeEdit() const { return edit_; }

    // Opens the dialog over the window of `from` and waits for its answer.
    static QCoro::Task<std::optional<QTime>> pick(QWidget *from, QString title, QTime initial);

private:
    QTimeEdit *edit_;
};

}  // namespace features::settings
