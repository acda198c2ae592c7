#pragma once

#include "core/widgets/dialogs.h"
#include "core/widgets/widgets_fwd.h"

#include <QCoroTask>
#include <QDate>

#include <optional>

// A calendar for fingers: English names, weeks from Monday, days 44 px high, and the week
// narrowed to the width it is given (a phone's dialog) rather than cut.
void setUpTouchCalendar(QCalendarWidget *calendar);

// Two calendar days, both included.
struct DateRange {
    QDate first;
    QDate last;
    int days() const { return int(first.daysTo(last)) + 1; }
    bool operator==(const DateRange &) const = default;
};

// What may be picked: days from `earliest` to `latest`, and at most `maxDays` days in one range
// (0: any length).
struct DateRangeLimits {
    QDate earliest;
    QDate latest;
    int maxDays = 0;
};

// The picking of a range by taps on days, without widgets: the first tap starts a range, the
// second ends it; a second tap before the start, or past the longest range, starts again there.
// A tap after a finished range starts a new one.
class DateRangeSelection {
public:
    explicit DateRangeSelection(DateRangeLimits limits, std::optional<DateRange> initial = std::nullopt);

    // False (and nothing changes) for a day outside the limits.
    bool tap(const QDate &day);
    // The picked range; a start alone is a one-day range; none before the first tap.
    std::optional<DateRange> range() const;
    bool isFinished() const { return end_.isValid(); }
    // Whether `day` can end the range begun (any day of the limits when no range is begun).
    bool canEnd(const QDate &day) const;
    bool contains(const QDate &day) const;
    const DateRangeLimits &limits() const { return limits_; }
    // "5 Jun – 9 Jun 2026", "5 Jun 2026" for one day, "Pick the first day" before a tap.
    QString summary() const;

private:
    bool inLimits(const QDate &day) const;

    DateRangeLimits limits_;
    QDate start_;
    QDate end_;
};

// A calendar for picking a range: the days are tapped, the range is shown above it, "Save"
// closes with it and "Cancel", Escape or a tap outside close without an answer.
// Controls: "dateRangePicker.calendar", ".summary", ".save", ".cancel".
class DateRangePickerDialog : public DialogRoute {
    Q_OBJECT
public:
    DateRangePickerDialog(DateRangeLimits limits, std::optional<DateRange> initial, QWidget *parent = nullptr);
    QCalendarWidget *calendar() const { return calendar_; }
    const DateRangeSelection &selection() const { return selection_; }
    // As a tap on the day.
    void tapDay(const QDate &day);

private:
    void showSelection();

    DateRangeSelection selection_;
    QCalendarWidget *calendar_;
    QLabel *summary_;
    AppButton *save_;
    std::optional<DateRange> painted_;
};

// Opens the picker over the window of `from`; the range chosen, or none when cancelled.
QCoro::Task<std::optional<DateRange>> pickDateRange(QWidget *from, DateRangeLimits limits,
                                                    std::optional<DateRange> initial = std::nullopt);
