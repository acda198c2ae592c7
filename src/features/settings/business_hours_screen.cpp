/*
 * Lets the user edit the week's business hours in a working copy, week_, and writes it to the
 * settings only on Save. Switches and time chips change week_ and then call showDays(), which
 * draws the rows from it. stored_ holds the last week seen in the settings, so followStored() can
 * tell edited days from untouched ones when the settings change while the page is open. The time
 * picker and the store run as coroutines bound to the page. Rows must be built before showDays(),
 * because it indexes rows_ by day.
 */
#include "features/settings/business_hours_screen.h"

#include "core/state/provider_watcher.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_page.h"
#include "features/settings/settings_toast.h"
#include "features/settings/time_picker_dialog.h"
#include "features/settings/widgets/settings_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace features::settings {

namespace {
// Stored times can be out of range, as 24:00 is for QTime, and then the picker starts at midnight.
QTime asTime(DayTime t) {
    const QTime time(t.hour, t.minute);
    return time.isValid() ? time : QTime(0, 0);
}
}  // namespace

BusinessHoursScreen::BusinessHoursScreen(state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent),
      watcher_(new state::ProviderWatcher(
          this, [this] { followStored(); }, container)),
      days_(new QVBoxLayout) {
    setObjectName(QStringLiteral("businessHours"));
    week_ = readBusinessWeek(watcher_->read(settingsProvider)->businessHours);
    // Equal at the start, so each day counts as unedited.
    stored_ = week_;

    SettingsPage *page = installPage(this, QStringLiteral("Business Hours"));

    page->column()->addWidget(helpText(QStringLiteral(
        "Set when the restaurant accepts online orders. Outside these hours the customer order link shows "
        "\"Closed\" with the next opening time. Times are your local time.")));
    days_->setSpacing(8);
    page->column()->addLayout(days_);
    save_ = AppButton::primary(QStringLiteral("Save"), [this] { save(); });
    save_->setObjectName(QStringLiteral("businessHours.save"));
    save_->setFillWidth();
    page->column()->addWidget(save_);
    page->column()->addStretch(1);
    buildDays();
    showDays();
    watcher_->rebuild();
}

void BusinessHoursScreen::followStored() {
    const BusinessWeek stored = readBusinessWeek(watcher_->watch(settingsProvider)->businessHours);
    // The settings hold more than the hours, so a run with the same week needs no redraw.
    if (stored == stored_) return;
    // A day still equal to the old stored_ has not been edited and takes the new value. With
    // Monday stored as 09:00 to 22:00 and edited to 10:00 to 22:00, a new stored 08:00 to 22:00
    // leaves the edit; an untouched Monday becomes 08:00 to 22:00. stored_ is replaced only after
    // the loop, which compares with its old value.
    for (size_t i = 0; i < week_.size(); ++i)
        if (week_[i] == stored_[i]) week_[i] = stored[i];
    stored_ = stored;
    if (!rows_.empty()) showDays();
}

void BusinessHoursScreen::buildDays() {
    for (int i = 0; i < 7; ++i) {
        DayRow shown;
        auto *box = new AppCard(nullptr, 12);
        box->setObjectName(QStringLiteral("businessHours.%1").arg(i));
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        static_cast<QVBoxLayout *>(box->layout())->addLayout(row);
        QLabel *name = styledLabel(weekDayNames()[i], AppTypography::headingSmall());
        name->setMinimumWidth(96);
        row->addWidget(name);
        shown.closed = styledLabel(QStringLiteral("Closed"), AppTypography::bodyMedium());
        shown.closed->setProperty("tone", QStringLiteral("error"));
        row->addWidget(shown.closed);
        // Makes one time button; i and opening are captured by value, so a click still knows its
        // day and end after the loop is over.
        const auto chip = [this, i](bool opening) {
            auto *button = new QPushButton;
            button->setObjectName(QStringLiteral("businessHours.%1.%2").arg(i).arg(opening ? "from" : "to"));
            button->setCursor(Qt::PointingHandCursor);
            button->setMinimumSize(64, 44);
            QFont font = button->font();
            font.setBold(true);
            button->setFont(font);
            connect(button, &QPushButton::clicked, this, [this, i, opening] { pick(i, opening); });
            return button;
        };
        shown.from = chip(true);
        row->addWidget(shown.from);
        shown.dash = styledLabel(QStringLiteral("–"), AppTypography::bodyMedium());
        row->addWidget(shown.dash);
        shown.to = chip(false);
        row->addWidget(shown.to);
        row->addStretch(1);
        shown.open = new SettingsSwitch;
        shown.open->setObjectName(QStringLiteral("businessHours.%1.open").arg(i));
        connect(shown.open, &QAbstractButton::toggled, this, [this, i](bool on) {
            week_[size_t(i)].closed = !on;
            showDays();
        });
        row->addWidget(shown.open);
        days_->addWidget(box);
        // Pushed in day order, which keeps rows_[i] and week_[i] on the same day.
        rows_.push_back(shown);
    }
}

void BusinessHoursScreen::showDays() {
    for (int i = 0; i < 7; ++i) {
        const BusinessDay &day = week_[size_t(i)];
        const DayRow &row = rows_[size_t(i)];
        row.closed->setVisible(day.closed);
        for (QWidget *w :
             {static_cast<QWidget *>(row.from), static_cast<QWidget *>(row.dash), static_cast<QWidget *>(row.to)})
            w->setVisible(!day.closed);
        row.from->setText(formatDayTime(day.open));
        row.to->setText(formatDayTime(day.close));
        // Changing the switch would otherwise emit toggled, whose handler calls showDays() again
        // from inside this loop.
        const QSignalBlocker quiet(row.open);
        row.open->setChecked(!day.closed);
    }
}

void BusinessHoursScreen::pick(int day, bool opening) {
    widgets::start(this, QStringLiteral("Settings"), [this, day, opening]() -> QCoro::Task<> {
        const BusinessDay &current = week_[size_t(day)];
        const QString title = weekDayNames()[day] + (opening ? QStringLiteral(" opens") : QStringLiteral(" closes"));
        auto picking = TimePickerDialog::pick(this, title, asTime(opening ? current.open : current.close));
        const std::optional<QTime> picked = co_await widgets::bound(this, std::move(picking));
        if (!picked) co_return;
        // Looked up after the wait, since followStored() may have changed the day meanwhile. Only
        // the picked end is replaced, and it reaches the settings at Save.
        DayTime &target = opening ? week_[size_t(day)].open : week_[size_t(day)].close;
        target = DayTime{picked->hour(), picked->minute()};
        showDays();
    });
}

void BusinessHoursScreen::save() {
    if (saving_) return;
    saving_ = true;
    save_->setLoading(true);
    widgets::start(this, QStringLiteral("Settings"), [this]() -> QCoro::Task<> {
        auto storing = watcher_->notifier(settingsProvider).setBusinessHours(writeBusinessWeek(week_));
        const utils::Result<> saved = co_await widgets::bound(this, std::move(storing));
        // Reset before the result is looked at, so a failed save leaves the page open, edits kept,
        // with the button ready for another try.
        saving_ = false;
        save_->setLoading(false);
        if (!saved) {
            showToast(this, saved.message(), false);
            co_return;
        }
        showSnack(this, QStringLiteral("Business hours saved"));
        closePage(this);
    });
}

}  // namespace features::settings
