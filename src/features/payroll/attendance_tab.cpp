/*
 * Draws the staff's marks for one day and stores a new mark when a segment is tapped. The day is
 * kept in payrollDateProvider and not in the widget: step and pickDay write it, and refresh and
 * mark read it. A refresh passes the staff gate first, lets showRows bring the cards in line with
 * the active members, and then fills them by index. So rows_ must match the member list before any
 * text or mark is set.
 */
#include "features/payroll/attendance_tab.h"

#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/async.h"
#include "core/widgets/app_card.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "core/widgets/scroll_page.h"
#include "features/dashboard/date_picker_dialog.h"
#include "features/payroll/object_names.h"
#include "features/payroll/payroll_model.h"
#include "features/payroll/payroll_providers.h"
#include "features/payroll/staff_gate.h"
#include "features/staff/staff_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace features::payroll {

namespace {

// Runs parallel to kLabels, and each row's segments are created in the same order. One index
// therefore picks the status, its label and its button, and a change of order must be made in both
// lists.
const QStringList kStatuses = {kPresent, kHalf, kAbsent};
const QStringList kLabels = {QStringLiteral("Present"), QStringLiteral("Half"), QStringLiteral("Absent")};

// Absent is the fallback: a status that is neither present nor half gets its red.
QColor statusColor(const QString &status) {
    if (status == kPresent) return AppColors::neonGreen();
    if (status == kHalf) return AppColors::warning();
    return colors::absentRed();
}

// An unselected segment ignores `colour`. A selected one uses it in full for border and text, and
// at 16% opacity for the background. HexArgb is needed there because the plain name() drops the
// alpha, which would give a solid fill.
QString segmentStyle(bool selected, const QColor &colour) {
    if (!selected)
        return QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 10px; color: %2; background: transparent; }")
            .arg(AppColors::surfaceBorder().name(), AppColors::textSecondary().name());
    QColor tint = colour;
    tint.setAlphaF(0.16);
    return QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 10px; color: %1; font-weight: 700; "
                          "background: %2; }")
        .arg(colour.name(), tint.name(QColor::HexArgb));
}

IconButton *chevron(Icon::Name icon, const QString &what, const QString &name) {
    auto *button = new IconButton(icon, what);
    button->setObjectName(name);
    button->setOutlined(true);
    button->setGlyphSize(28);
    return button;
}

}  // namespace

// Builds the fixed parts once and ends with the first refresh, which writes to the date button,
// the present line, the card column and the gate, so all of them must exist by then.
AttendanceTab::AttendanceTab(state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent) {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 12, 0, 16);
    column->setSpacing(10);

    auto *bar = new QHBoxLayout;
    prev_ = chevron(Icon::chevronLeft, QStringLiteral("Day before"), names::prevDay);
    next_ = chevron(Icon::chevronRight, QStringLiteral("Day after"), names::nextDay);
    date_ = new QPushButton;
    date_->setObjectName(names::date);
    date_->setMinimumHeight(44);
    date_->setCursor(Qt::PointingHandCursor);
    date_->setFlat(true);
    connect(prev_, &QAbstractButton::clicked, this, [this] { step(-1); });
    connect(next_, &QAbstractButton::clicked, this, [this] { step(1); });
    connect(date_, &QPushButton::clicked, this, [this] { pickDay(); });
    bar->addWidget(prev_);
    bar->addWidget(date_, 1);
    bar->addWidget(next_);
    column->addLayout(bar);

    presentLine_ = styledLabel(QString(), AppTypography::bodyMedium());
    presentLine_->setObjectName(names::presentLine);
    presentLine_->setProperty("tone", QStringLiteral("secondary"));
    column->addWidget(presentLine_);

    // The list scrolls on its own under the day's bar, as wide as the bar.
    auto *scroll = new ScrollPage(nullptr, page_width::kWhole);
    scroll->setPageMargins(QMargins());
    cards_ = scroll->column();
    cards_->setSpacing(10);
    // This stretch stays the last item of the column and pushes the cards to the top. showRows
    // counts on it when it inserts.
    cards_->addStretch(1);
    column->addWidget(scroll, 1);

    // The day's bar and its list stand in the page column, the list scrolling on its own.
    gate_ = new StaffGate(names::attendanceTab, inPageColumn(body, QMargins(16, 0, 16, 0)));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(gate_);
    refresh();
}

// Redraws everything from the providers. Without a staff list from the gate it stops early,
// leaving the date and the cards as they were.
void AttendanceTab::refresh() {
    const auto active = gate_->show(watcher_->watch(staff::staffListProvider));
    if (!active) return;
    const QDate shown = localDateOf(watcher_->watch(payrollDateProvider));
    // The value is dropped on purpose: the call subscribes to attendance changes, while the marks
    // themselves are read from the repository for the shown day further down.
    watcher_->watch(attendanceProvider);
    const QDate today = localDateOf(DateTime::now());
    date_->setText(dateBarLabel(shown, today));
    next_->setEnabled(canStepForward(shown, today));
    showRows(*active);
    const AttendanceView view =
        attendanceView(*active, watcher_->read(payrollRepositoryProvider).attendanceForDate(localMidnight(shown)));
    presentLine_->setText(view.presentLine);
    // Pairs view.rows[i] with rows_[i], which relies on attendanceView keeping the order of the
    // active members and returning no extra rows.
    for (std::size_t i = 0; i < view.rows.size(); ++i) {
        Row &row = rows_[i];
        row.name->setText(view.rows[i].name);
        row.role->setText(view.rows[i].role);
        for (int s = 0; s < kStatuses.size(); ++s) {
            const bool on = view.rows[i].status == kStatuses[s];
            // A checkable button flips itself when tapped, so the checked state is set again from
            // the stored mark on each refresh.
            row.segments[s]->setChecked(on);
            const QString css = segmentStyle(on, statusColor(kStatuses[s]));
            // Setting a style sheet makes Qt restyle the widget even if the text is the same, so
            // unchanged segments are skipped.
            if (row.segments[s]->styleSheet() != css) row.segments[s]->setStyleSheet(css);
        }
    }
}

// The cards follow the members; a card is made only for a member not shown before.
void AttendanceTab::showRows(const std::vector<StaffMember> &active) {
    // The cards are kept only if the ids agree in number and order; one member added, removed or
    // moved rebuilds the whole list. A changed name alone needs no new card, since refresh sets
    // the names again.
    bool same = rows_.size() == active.size();
    for (std::size_t i = 0; same && i < active.size(); ++i) same = rows_[i].staffId == active[i].id;
    if (same) return;
    // Deletion waits for the event loop, so a click handler of a button on the card can finish
    // before the button goes.
    for (Row &row : rows_) row.card->deleteLater();
    rows_.clear();
    for (const StaffMember &m : active) {
        Row row{m.id, new AppCard(nullptr, 12), styledLabel(m.name, AppTypography::bodyLarge()),
                styledLabel(QString(), AppTypography::bodySmall()), {}};
        row.card->setObjectName(QStringLiteral("attendance.card.") + m.id);
        QFont bold = row.name->font();
        bold.setBold(true);
        row.name->setFont(bold);
        row.role->setProperty("tone", QStringLiteral("secondary"));
        auto *top = new QHBoxLayout;
        top->addWidget(row.name, 1);
        top->addWidget(row.role);
        auto *segments = new QHBoxLayout;
        segments->setSpacing(8);
        for (int s = 0; s < kStatuses.size(); ++s) {
            auto *segment = new QPushButton(kLabels[s]);
            segment->setObjectName(names::mark(m.id, kStatuses[s]));
            segment->setCheckable(true);
            segment->setMinimumHeight(44);
            segment->setCursor(Qt::PointingHandCursor);
            // Id and status are captured by value because `m` belongs to the caller's list, which
            // the card outlives. The day is left out, as the same card serves whichever day is
            // shown.
            connect(segment, &QPushButton::clicked, this,
                    [this, id = m.id, status = kStatuses[s]] { mark(id, status); });
            segments->addWidget(segment, 1);
            row.segments.push_back(segment);
        }
        // The cast is unchecked and requires AppCard to have a QVBoxLayout as its layout.
        auto *layout = static_cast<QVBoxLayout *>(row.card->layout());
        layout->addLayout(top);
        layout->addLayout(segments);
        // Inserts just before the closing stretch: with only the stretch present the count is 1
        // and the index 0, and after two cards it is 2, so the members' order is kept.
        cards_->insertWidget(cards_->count() - 1, row.card);
        rows_.push_back(std::move(row));
    }
}

// Moves the shown day and caps it at today: a step of 1 from today gives tomorrow, which std::min
// turns back into today. Steps into the past have no limit here.
void AttendanceTab::step(int days) {
    const QDate shown = localDateOf(watcher_->read(payrollDateProvider));
    const QDate today = localDateOf(DateTime::now());
    const QDate target = std::min(shown.addDays(days), today);
    watcher_->notifier(payrollDateProvider).setState(localMidnight(target));
}

// Offers the days from 1 January two years back up to now; in June 2024, for example, the calendar
// starts at 1 January 2022.
void AttendanceTab::pickDay() {
    const DateTime now = DateTime::now();
    const DateTime first = DateTime::local(now.year() - 2, 1, 1);
    DateTime shown = watcher_->read(payrollDateProvider);
    // A day stepped back past the calendar's first day opens the calendar at that first day.
    if (shown.isBefore(first)) shown = first;
    widgets::start(this, QStringLiteral("Payroll"), [this, shown, first, now]() -> QCoro::Task<> {
        auto picking = dashboard::pickDate(this, shown, first, now);
        const std::optional<DateTime> picked = co_await widgets::bound(this, std::move(picking));
        // Closing the calendar without a choice leaves the day alone. A picked time is cut to the
        // start of its local day, so the provider holds a midnight here just as it does after
        // step.
        if (picked) watcher_->notifier(payrollDateProvider).setState(picked->toLocal().startOfDay());
    });
}

// Reads the day at the moment of the tap, so the mark goes to the day now shown and not to the one
// shown when the card was made.
void AttendanceTab::mark(const QString &staffId, const QString &status) {
    haptics::selectionClick();
    const DateTime day = watcher_->read(payrollDateProvider);
    // Not awaited: the tab redraws when the notifier reloads.
    async::fireAndForget(watcher_->notifier(attendanceProvider).setAttendance(staffId, day, status),
                         QStringLiteral("Payroll"));
}

}  // namespace features::payroll
