/*
 * Draws the checklist card from provider state. Each refresh collects the facts, has the model
 * turn them into steps, sets the visibility and replaces the card if the steps differ from those
 * last drawn. Taps lead out through the navigator. The dismiss button only changes a watched
 * provider, and the next refresh hides the card.
 */
#include "features/businesses/setup_checklist.h"

#include "features/businesses/business_list_view.h"
#include "features/businesses/businesses_providers.h"
#include "features/businesses/checklist_dismissed.h"
#include "features/businesses/object_names.h"
#include "features/businesses/setup_checklist_model.h"
#include "features/businesses/widgets/text_button.h"
#include "features/menu/menu_providers.h"
#include "features/settings/settings_notifier.h"

#include "core/printer/printer_providers.h"
#include "core/router/navigator.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/hand_tap.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace features::businesses {

SetupChecklist::SetupChecklist(state::ProviderContainer &container, Navigator *navigator, QWidget *parent)
    : settings::WatchedWidget(container, parent), navigator_(navigator) {
    setObjectName(QLatin1String(names::kChecklist));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    // Comes last because refresh() fills column_, which must exist by then.
    watcher_->rebuild();
}

void SetupChecklist::refresh() {
    // The watches all stand before the early return, so a pass that draws nothing still watches
    // the same providers.
    const bool dismissed = watcher_->watch(checklistDismissedProvider);
    ChecklistFacts facts;
    // Without settings the name stays empty, and the naming step counts as open.
    if (const auto &settings = watcher_->watch(settingsProvider)) facts.restaurantName = settings->restaurantName;
    facts.hasCategories = !watcher_->watch(menu::categoriesProvider).empty();
    facts.hasMenuItems = !watcher_->watch(menu::menuItemsProvider).empty();
    facts.hasAnyPrinter = watcher_->watch(printerServiceProvider).hasAnyPrinter();
    // A new bill alone does not cause a refresh; its step is ticked at the next one that a watched
    // provider brings.
    facts.hasBills = watcher_->read(checklistBillsProvider)();  // read at build time, not watched
    const std::vector<ChecklistStep> steps = checklistSteps(facts);

    const bool shown = checklistShown(dismissed, steps);
    // Hiding keeps the old card and shownSteps_, so showing it again with equal steps needs no
    // redraw. Adding a second menu item also changes nothing, as hasMenuItems was already true and
    // the steps compare equal.
    setVisible(shown);
    // The card is made again only when a step changes, not on every change of what it watches.
    if (!shown || (shownSteps_ && *shownSteps_ == steps)) return;
    shownSteps_ = steps;
    // The previous card goes first, so the column holds one card at a time.
    clearLayout(column_);

    auto *card = new AppCard(this, 16);
    // The cast relies on AppCard setting up a box layout of its own.
    auto *body = static_cast<QBoxLayout *>(card->layout());
    body->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->addWidget(Icon::label(Icon::checkCircle, AppColors::neonGreen(), 22, card));
    head->addWidget(styledLabel(QStringLiteral("Get started"), AppTypography::headingSmall(), card));
    // With two of the five steps done this reads "2/5".
    QLabel *count =
        styledLabel(QStringLiteral("%1/%2").arg(doneCount(steps)).arg(steps.size()), AppTypography::label(), card);
    count->setObjectName(QLatin1String(names::kChecklistCount));
    count->setProperty("tone", QStringLiteral("accent"));
    head->addWidget(count);
    head->addStretch(1);
    QPushButton *dismiss = textButton(
        QString(),
        [this] {
            // Nothing is hidden here: the card goes once checklistDismissedProvider changes and
            // refresh() runs. The work is bound to this widget because the widget may be destroyed
            // while the dismissal is awaited.
            widgets::start(this, QStringLiteral("checklist"), [this]() -> QCoro::Task<> {
                auto dismissing = widgets::bound(this, watcher_->notifier(checklistDismissedProvider).dismiss());
                co_await dismissing;
            });
        },
        card);
    dismiss->setObjectName(QLatin1String(names::kChecklistDismiss));
    dismiss->setIcon(Icon::icon(Icon::close, AppColors::textSecondary(), 22));
    dismiss->setIconSize(QSize(22, 22));
    dismiss->setToolTip(QStringLiteral("Hide the checklist"));
    dismiss->setFixedSize(44, 44);
    head->addWidget(dismiss);
    body->addLayout(head);

    auto *bar = new QProgressBar(card);
    bar->setFixedHeight(6);
    bar->setTextVisible(false);
    // The range ends at the number of steps, so two done out of five fill 40% of the bar.
    bar->setRange(0, int(steps.size()));
    bar->setValue(doneCount(steps));
    body->addWidget(bar);

    int index = 0;
    for (const ChecklistStep &step : steps) {
        auto *row = new QWidget(card);
        // Rows are numbered from 0 in step order, so the five names end in .0 to .4.
        row->setObjectName(QStringLiteral("%1.%2").arg(QLatin1String(names::kChecklistStep)).arg(index++));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        row->setMinimumHeight(44);
        line->addWidget(Icon::label(step.done ? Icon::checkCircle : Icon::radioUnchecked,
                                    step.done ? AppColors::neonGreen() : AppColors::textMuted(), 20, row));
        QLabel *label = styledLabel(step.label, AppTypography::bodyMedium(), row);
        if (step.done) {
            QFont struck = label->font();
            struck.setStrikeOut(true);
            label->setFont(struck);
            label->setProperty("tone", QStringLiteral("muted"));
        }
        line->addWidget(label, 1);
        // Only open steps get the arrow and the tap handler; a finished row does nothing when
        // tapped.
        if (!step.done) {
            line->addWidget(Icon::label(Icon::chevronRight, AppColors::textSecondary(), 22, row));
            HandTap::Handlers handlers;
            // The route is copied because the steps vector is local to refresh() and gone by the
            // time of a tap. With a null navigator the tap has no effect.
            handlers.onTap = [this, route = step.route] {
                if (navigator_) navigator_->go(route);
            };
            HandTap::on(row, std::move(handlers));
        }
        body->addWidget(row);
    }
    column_->addWidget(card);
}

}  // namespace features::businesses
