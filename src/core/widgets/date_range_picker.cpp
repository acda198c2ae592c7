/*
 * Lets people pick a span of days by tapping a calendar. DateRangeSelection holds the rules and
 * touches no widget; the dialog passes it each tap and, when the tap counts, redraws the calendar,
 * the summary and the Save button in showSelection(). pickDateRange() pushes the dialog and waits
 * for its answer. Save closes with a list of exactly two dates, first then last, and
 * pickDateRange() reads any other answer as no range, so both ends must keep to that shape.
 */
#include "core/widgets/date_range_picker.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_style.h"

#include <QCalendarWidget>
#include <QHeaderView>
#include <QTableView>
#include <QLabel>
#include <QLocale>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString english(const QDate &day, const QString &pattern) {
    // The locale is fixed, so month names stay English whatever the device is set to.
    return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(day, pattern);
}

}  // namespace

void setUpTouchCalendar(QCalendarWidget *calendar) {
    calendar->setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setMinimumHeight(340);
    // Ignored makes the layout disregard the calendar's preferred width, so it takes whatever the
    // dialog gives it.
    calendar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The table, like the buttons below, is found by the object name Qt gives it inside the
    // calendar. If it is not found, the columns keep their usual minimum width.
    if (auto *days = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"))) {
        // Seven columns may now shrink to 168 px together.
        days->horizontalHeader()->setMinimumSectionSize(24);
        days->setMinimumWidth(0);
    }
    // Qt's own month bar is a thin strip in the highlight colour with stock arrows and a second
    // drop-down mark over the month: drawn here in the app's look, at touch size.
    const QString bar = QStringLiteral(
        "QWidget#qt_calendar_navigationbar { background: transparent; }"
        "QToolButton#qt_calendar_monthbutton, QToolButton#qt_calendar_yearbutton"
        " { color: %1; font-weight: 600; min-height: 44px; padding: 0 6px; }"
        "QToolButton#qt_calendar_monthbutton::menu-indicator { image: none; width: 0px; }"
        "QToolButton#qt_calendar_prevmonth, QToolButton#qt_calendar_nextmonth { min-width: 44px; min-height: 44px; }");
    calendar->setStyleSheet(bar.arg(cssColor(AppColors::textPrimary())));
    for (const auto &[name, icon] : {std::pair{"qt_calendar_prevmonth", Icon::chevronLeft},
                                     std::pair{"qt_calendar_nextmonth", Icon::chevronRight}})
        if (auto *arrow = calendar->findChild<QToolButton *>(QLatin1String(name))) {
            arrow->setIcon(Icon::icon(icon, AppColors::textPrimary(), 24));
            arrow->setIconSize(QSize(24, 24));
        }
}

// Fits an earlier range to the present limits. With 5 to 20 June allowed and at most 7 days, an
// initial 1 to 30 June is first cut to 5 to 20 June, then shortened from its end to 5 to 11 June.
// A range that is absent or has an invalid end leaves the selection empty.
DateRangeSelection::DateRangeSelection(DateRangeLimits limits, std::optional<DateRange> initial)
    : limits_(std::move(limits)) {
    if (!initial || !initial->first.isValid() || !initial->last.isValid()) return;
    // The ends may come in either order; the rest of the class relies on start_ not being after
    // end_.
    QDate first = std::min(initial->first, initial->last);
    QDate last = std::max(initial->first, initial->last);
    if (limits_.earliest.isValid()) first = std::max(first, limits_.earliest);
    if (limits_.latest.isValid()) last = std::min(last, limits_.latest);
    if (first > last) return;  // wholly outside what may be picked now
    if (limits_.maxDays > 0 && first.daysTo(last) + 1 > limits_.maxDays) last = first.addDays(limits_.maxDays - 1);
    start_ = first;
    end_ = last;
}

bool DateRangeSelection::inLimits(const QDate &day) const {
    if (!day.isValid()) return false;
    if (limits_.earliest.isValid() && day < limits_.earliest) return false;
    if (limits_.latest.isValid() && day > limits_.latest) return false;
    return true;
}

bool DateRangeSelection::canEnd(const QDate &day) const {
    if (!inLimits(day)) return false;
    // With nothing begun, or a range already finished, there is no start to measure from, so the
    // limits alone decide.
    if (!start_.isValid() || end_.isValid()) return true;
    if (day < start_) return false;
    // Both ends count: from 10 June with at most 7 days, 16 June (6 + 1) is accepted and 17 June
    // is not.
    return limits_.maxDays <= 0 || start_.daysTo(day) + 1 <= limits_.maxDays;
}

bool DateRangeSelection::tap(const QDate &day) {
    if (!inLimits(day)) return false;
    // The two dates are the whole state: neither valid is empty, only start_ valid is begun, both
    // valid is finished. end_ must be cleared with a new start, or the range would still count as
    // finished.
    if (!start_.isValid() || end_.isValid() || !canEnd(day)) {
        start_ = day;
        end_ = QDate();
    } else {
        // A second tap on the start day arrives here and finishes a one-day range.
        end_ = day;
    }
    return true;
}

std::optional<DateRange> DateRangeSelection::range() const {
    if (!start_.isValid()) return std::nullopt;
    return DateRange{start_, end_.isValid() ? end_ : start_};
}

bool DateRangeSelection::contains(const QDate &day) const {
    const auto r = range();
    return r && day >= r->first && day <= r->last;
}

QString DateRangeSelection::summary() const {
    const auto r = range();
    if (!r) return QStringLiteral("Pick the first day");
    // range() gives the same answer for a lone start and a finished single day, so isFinished()
    // has to tell them apart.
    if (r->first == r->last && isFinished()) return english(r->first, QStringLiteral("d MMM yyyy"));
    if (!isFinished()) return english(r->first, QStringLiteral("d MMM yyyy")) + QStringLiteral(" – pick the last day");
    // The first year is left out when both ends share it; across New Year both are written, as in
    // "30 Dec 2025 – 2 Jan 2026".
    const QString firstPattern =
        r->first.year() == r->last.year() ? QStringLiteral("d MMM") : QStringLiteral("d MMM yyyy");
    return english(r->first, firstPattern) + QStringLiteral(" – ") + english(r->last, QStringLiteral("d MMM yyyy"));
}

DateRangePickerDialog::DateRangePickerDialog(DateRangeLimits limits, std::optional<DateRange> initial,
                                             QWidget *parent)
    : DialogRoute(QStringLiteral("Select range"), true, parent),
      selection_(limits, initial),
      calendar_(new QCalendarWidget(this)),
      summary_(styledLabel(QString(), AppTypography::headingSmall())),
      save_(AppButton::primary(QStringLiteral("Save"))) {
    setObjectName(QStringLiteral("dateRangePicker"));
    summary_->setObjectName(QStringLiteral("dateRangePicker.summary"));
    summary_->setWordWrap(true);
    body()->addWidget(summary_);

    calendar_->setObjectName(QStringLiteral("dateRangePicker.calendar"));
    setUpTouchCalendar(calendar_);
    // The calendar gets the same limits as the selection, so it does not offer days that tap()
    // would refuse; tap() still checks for callers of tapDay().
    if (limits.earliest.isValid()) calendar_->setMinimumDate(limits.earliest);
    if (limits.latest.isValid()) calendar_->setMaximumDate(limits.latest);
    // Opens the calendar on the month of the range's last day, after the range has been fitted to
    // the limits.
    if (const auto r = selection_.range()) calendar_->setSelectedDate(r->last);
    connect(calendar_, &QCalendarWidget::clicked, this, &DateRangePickerDialog::tapDay);
    body()->addWidget(calendar_);

    auto *cancel = AppButton::outlined(
        QStringLiteral("Cancel"), [this] { close(); }, this);
    cancel->setObjectName(QStringLiteral("dateRangePicker.cancel"));
    save_->setObjectName(QStringLiteral("dateRangePicker.save"));
    save_->setAction([this] {
        const auto r = selection_.range();
        if (r) close(QVariant::fromValue(QVariantList{r->first, r->last}));
    });
    body()->addLayout(actionRow({cancel, save_}));
    // Comes last because it needs the summary, the button and the calendar in place; it paints the
    // initial range or disables Save when there is none.
    showSelection();
}

void DateRangePickerDialog::tapDay(const QDate &day) {
    if (selection_.tap(day)) showSelection();
}

void DateRangePickerDialog::showSelection() {
    // Only the days painted last time and the new range are restyled: a six-month range is a
    // few hundred formats, not the whole calendar.
    if (painted_)
        for (QDate d = painted_->first; d <= painted_->last; d = d.addDays(1))
            calendar_->setDateTextFormat(d, QTextCharFormat());
    painted_ = selection_.range();
    if (painted_) {
        QTextCharFormat inside;
        QColor tint = AppColors::neonGreen();
        tint.setAlphaF(0.18);
        inside.setBackground(tint);
        QTextCharFormat end;
        end.setBackground(AppColors::neonGreen());
        end.setForeground(AppColors::background());
        end.setFontWeight(QFont::Bold);
        // Both ends get the solid format and the days between them the tint; a one-day range is an
        // end only.
        for (QDate d = painted_->first; d <= painted_->last; d = d.addDays(1))
            calendar_->setDateTextFormat(d, d == painted_->first || d == painted_->last ? end : inside);
    }
    summary_->setText(selection_.summary());
    // A start alone is already a range, so Save works after one tap and returns that day as both
    // first and last.
    save_->setEnabled(painted_.has_value());
}

QCoro::Task<std::optional<DateRange>> pickDateRange(QWidget *from, DateRangeLimits limits,
                                                    std::optional<DateRange> initial) {
    // Limits and initial range are taken by value, so they live in the coroutine itself, and
    // `from` is not used after the co_await.
    auto *dialog = new DateRangePickerDialog(limits, initial);
    OverlayHost::of(from)->push(dialog);
    const QVariant answer = co_await answerOf(dialog);
    const QVariantList days = answer.toList();
    // A dismissed dialog gives an invalid variant, which turns into an empty list and so into no
    // range.
    if (days.size() != 2) co_return std::nullopt;
    co_return DateRange{days[0].toDate(), days[1].toDate()};
}
