/*
 * Shows a modal calendar limited to a range of days and hands the chosen day back to a coroutine.
 * pickDate pushes the dialog on the overlay host of the calling widget and suspends until it
 * closes. The day travels as a count of microseconds inside a QVariant, which pickDate turns back
 * into a DateTime.
 */
#include "features/dashboard/date_picker_dialog.h"

#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/date_range_picker.h"
#include "core/widgets/overlay_host.h"
#include "features/dashboard/object_names.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QLocale>
#include <QVBoxLayout>

namespace features::dashboard {

namespace {

// Converts to local time before taking the calendar fields; read in UTC, a moment near midnight
// could land on the neighbouring day.
QDate dateOf(const DateTime &at) {
    const DateTime local = at.toLocal();
    return QDate(local.year(), local.month(), local.day());
}

}  // namespace

DatePickerDialog::DatePickerDialog(const DateTime &selected, const DateTime &first, const DateTime &last,
                                   QWidget *parent)
    : DialogRoute(QStringLiteral("Select date"), true, parent), calendar_(new QCalendarWidget(this)) {
    setObjectName(names::datePicker);
    calendar_->setObjectName(names::datePickerCalendar);
    setUpTouchCalendar(calendar_);
    calendar_->setMinimumDate(dateOf(first));
    calendar_->setMaximumDate(dateOf(last));
    // The limits are set first because QCalendarWidget moves a selection outside its range to the
    // nearest allowed day.
    calendar_->setSelectedDate(dateOf(selected));
    body()->addWidget(calendar_);
    auto *cancel = AppButton::outlined(
        QStringLiteral("Cancel"), [this] { close(); }, this);
    auto *ok = AppButton::primary(
        QStringLiteral("OK"),
        [this] {
            const QDate d = calendar_->selectedDate();
            close(QVariant::fromValue(DateTime::local(d.year(), d.month(), d.day()).microsecondsSinceEpoch()));
        },
        this);
    ok->setObjectName(names::datePickerOk);
    body()->addLayout(actionRow({cancel, ok}));
}

QCoro::Task<std::optional<DateTime>> pickDate(QWidget *from, DateTime selected, DateTime first, DateTime last) {
    auto *dialog = new DatePickerDialog(selected, first, last);
    OverlayHost::of(from)->push(dialog);
    const QVariant answer = co_await answerOf(dialog);
    // Cancel closes without a value, which arrives here as an invalid QVariant and becomes
    // nullopt.
    if (!answer.isValid()) co_return std::nullopt;
    co_return DateTime::fromMicrosecondsSinceEpoch(answer.toLongLong());
}

}  // namespace features::dashboard
