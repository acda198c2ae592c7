/*
 * Shows and changes the one day held by expenseDateProvider, so whatever else watches that
 * provider moves with the bar. The constructor lays out the row and then starts the watcher, which
 * calls refresh. Because refresh watches the provider, a later change brings it back to redraw the
 * label and the forward button. step and pick only write the new day and leave the redraw to that
 * watch; the bar keeps no copy of the day.
 */
#include "features/expenses/widgets/expense_date_bar.h"

#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/dashboard/date_picker_dialog.h"
#include "features/expenses/expenses_model.h"
#include "features/expenses/expenses_providers.h"
#include "features/expenses/object_names.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace features::expenses {

ExpenseDateBar::ExpenseDateBar(state::ProviderContainer &container, QWidget *parent)
    : AppCard(parent, 4),
      watcher_(new state::ProviderWatcher(
          this, [this] { refresh(); }, container)),
      back_(new IconButton(Icon::chevronLeft, QStringLiteral("Previous day"), [this] { step(-1); })),
      label_(styledLabel(QString(), AppTypography::headingSmall())),
      forward_(new IconButton(Icon::chevronRight, QStringLiteral("Next day"), [this] { step(1); })) {
    setObjectName(QStringLiteral("expenseDateBar"));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(2, 0, 2, 0);
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
    back_->setObjectName(names::dateBarPrevious);
    row->addWidget(back_);

    auto *centre = new QPushButton;
    centre->setObjectName(names::dateBarLabel);
    centre->setFlat(true);
    centre->setCursor(Qt::PointingHandCursor);
    centre->setMinimumHeight(48);
    centre->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    auto *centreColumn = new QVBoxLayout(centre);
    centreColumn->setContentsMargins(0, 2, 0, 2);
    centreColumn->setSpacing(0);
    label_->setAlignment(Qt::AlignCenter);
    // The label lies on top of the button, so mouse events must pass through it for a tap on the
    // text to count as a click.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    centreColumn->addWidget(label_);
    auto *hintRow = new QHBoxLayout;
    hintRow->setSpacing(4);
    hintRow->addStretch(1);
    QLabel *calendar = Icon::label(Icon::calendar, AppColors::textSecondary(), 14);
    calendar->setAttribute(Qt::WA_TransparentForMouseEvents);
    hintRow->addWidget(calendar);
    QLabel *hint = styledLabel(QStringLiteral("Tap to change"), AppTypography::bodySmall());
    hint->setProperty("tone", QStringLiteral("secondary"));
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    hintRow->addWidget(hint);
    hintRow->addStretch(1);
    centreColumn->addLayout(hintRow);
    connect(centre, &QPushButton::clicked, this, [this] { pick(); });
    row->addWidget(centre, 1);

    forward_->setObjectName(names::dateBarForward);
    row->addWidget(forward_);
    watcher_->rebuild();
}

// One reading of the clock serves both the label and the button, so they can't disagree around
// midnight.
void ExpenseDateBar::refresh() {
    const DateTime day = watcher_->watch(expenseDateProvider);
    const DateTime now = DateTime::now();
    label_->setText(expenseDayLabel(day, now));
    forward_->setEnabled(canStepForward(day, now));
}

void ExpenseDateBar::step(int days) {
    const DateTime day = watcher_->read(expenseDateProvider);
    // The method is public, so the disabled button alone doesn't keep callers from going past
    // today. Steps back have no limit here.
    if (days > 0 && !canStepForward(day, DateTime::now())) return;
    watcher_->notifier(expenseDateProvider).setState(stepDay(day, days));
}

void ExpenseDateBar::pick() {
    widgets::start(this, QStringLiteral("Expenses"), [this]() -> QCoro::Task<> {
        const DateTime now = DateTime::now();
        auto picking =
            dashboard::pickDate(this, watcher_->read(expenseDateProvider), firstPickableDay(now), now.startOfDay());
        // The code after the wait uses watcher_, so the bar must still exist on resuming; the wait
        // is bound to it for that. Closing the picker without a choice gives no value and leaves
        // the day alone.
        const std::optional<DateTime> picked = co_await widgets::bound(this, std::move(picking));
        if (picked) watcher_->notifier(expenseDateProvider).setState(picked->startOfDay());
    });
}

}  // namespace features::expenses
