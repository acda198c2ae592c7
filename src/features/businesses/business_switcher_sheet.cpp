/*
 * Shows the account's businesses in a bottom sheet and starts a switch or an addition from it.
 * refresh() watches the businesses and the signed-in account and fills the list through
 * fillBusinessList, with shown_ as the record of what it holds. Both actions raise busy_ while
 * they work; this blocks a second action and the closing of the sheet, so busy_ has to be lowered
 * before closeSheet() can succeed.
 */
#include "features/businesses/business_switcher_sheet.h"

#include "core/theme/app_colors.h"
#include "core/theme/icon.h"
#include "features/auth/auth_providers.h"
#include "features/businesses/business_list_view.h"
#include "features/businesses/business_name_dialog.h"
#include "features/businesses/business_switch.h"
#include "features/businesses/businesses_providers.h"
#include "features/businesses/object_names.h"
#include "features/businesses/switch_flow.h"
#include "features/businesses/widgets/busy_overlay.h"
#include "features/businesses/widgets/text_button.h"
#include "features/signin/screen_helpers.h"

#include "core/state/provider_watcher.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/route.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace features::businesses {

BusinessSwitcherSheet::BusinessSwitcherSheet(state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent) {
    setObjectName(QLatin1String(names::kSwitcher));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(10);

    auto *head = new QHBoxLayout;
    head->addWidget(Icon::label(Icon::storefront, AppColors::neonGreen(), 24, this));
    head->addWidget(styledLabel(QStringLiteral("My Restaurants"), AppTypography::headingSmall(), this), 1);
    close_ = textButton(
        QString(), [this] { closeSheet(); }, this);
    close_->setIcon(Icon::icon(Icon::close, AppColors::textPrimary()));
    close_->setIconSize(QSize(24, 24));
    close_->setToolTip(QStringLiteral("Close"));
    close_->setObjectName(QLatin1String(names::kSwitcherClose));
    head->addWidget(close_);
    column->addLayout(head);

    auto *listHolder = new QWidget(this);
    list_ = new QVBoxLayout(listHolder);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(8);
    column->addWidget(listHolder);
    column->addWidget(dividerLine(this));
    add_ = textButton(
        QStringLiteral("+  Add Restaurant"), [this] { add(); }, this);
    add_->setObjectName(QLatin1String(names::kSwitcherAdd));
    column->addWidget(add_, 0, Qt::AlignLeft);
    column->addStretch(1);

    overlay_ = new BusyOverlay(QLatin1String(names::kSwitcher) + QStringLiteral(".busy"), this);
    // Comes last, as refresh() needs list_ to exist.
    watcher_->rebuild();
}

QCoro::Task<> BusinessSwitcherSheet::show(QWidget *from, state::ProviderContainer &container) {
    auto *sheet = new BusinessSwitcherSheet(container);
    SheetOptions options;
    options.dismissible = false;  // no tap outside, no drag down
    // The height follows the content, within the window.
    const int windowHeight = std::max(1, from->window()->height());
    // The share is the content height plus 48, over the window height, kept between 0.3 and 0.9.
    // Content of 352 in a window of 800 gives 400 / 800 = 0.5; content of 72 gives 0.15, raised to
    // 0.3. The lower bound of 1 on the window height prevents a division by zero.
    options.heightShare = std::clamp((sheet->sizeHint().height() + 48) / double(windowHeight), 0.3, 0.9);
    BottomSheet *route = openBottomSheet(from, sheet, options);
    route->installEventFilter(sheet);  // back closes it, except while busy
    RouteResult closing = route->result();
    co_await closing;
}

// Sees the key presses of the route, on which show() installs the sheet as a filter. Escape and
// Back are consumed even while busy, when closeSheet() does nothing, so the route can't act on
// them itself.
bool BusinessSwitcherSheet::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Back) {
            closeSheet();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BusinessSwitcherSheet::closeSheet() {
    if (busy_) return;
    // Without a route around the sheet there is nothing to close.
    if (Route *route = Route::of(this)) route->close();
}

void BusinessSwitcherSheet::refresh() {
    const auto &businesses = watcher_->watch(businessesProvider);
    const QString activeId = activeBusinessIdOf(watcher_->watch(authProvider));
    const bool filled =
        fillBusinessList(list_, businesses, activeId, QLatin1String(names::kSwitcherBusiness), kListFailed, false,
                         [this](const BusinessRow &row) { switchTo(row); }, shown_);
    // The button is added only when the list was really filled again. On a repeated error the
    // layout is kept with its first button, and adding here would put a second one below it.
    if (filled && businesses.hasError()) {
        QPushButton *retry = textButton(
            QStringLiteral("Retry"), [this] { watcher_->container().invalidate(businessesProvider); },
            list_->parentWidget());
        retry->setObjectName(QLatin1String(names::kSwitcherRetry));
        list_->addWidget(retry, 0, Qt::AlignHCenter);
    }
}

// The cards are not disabled, so switchTo() checks busy_ for itself.
void BusinessSwitcherSheet::setBusy(const QString &status) {
    busy_ = true;
    close_->setEnabled(false);
    add_->setEnabled(false);
    overlay_->showStatus(status);
}

void BusinessSwitcherSheet::clearBusy() {
    busy_ = false;
    close_->setEnabled(true);
    add_->setEnabled(true);
    overlay_->clear();
}

void BusinessSwitcherSheet::switchTo(const BusinessRow &row) {
    if (busy_) return;
    // The active business needs no switch, so a tap on it just closes the sheet.
    if (row.active) {
        closeSheet();
        return;
    }
    setBusy(switchingText(row.business.name));
    // The id is copied because the row belongs to a card that may be gone before the switch ends:
    // the list can be filled again meanwhile.
    widgets::start(this, QStringLiteral("switch business"), [this, id = row.business.id]() -> QCoro::Task<> {
        // The clearing of the busy state is handed over as a callback. It has to have run before
        // closeSheet() below, which refuses while busy_ is set.
        auto switching = switchFrom(this, watcher_->container(), id, [this] { clearBusy(); });
        if (co_await switching) closeSheet();
    });
}

void BusinessSwitcherSheet::add() {
    if (busy_) return;
    widgets::start(this, QStringLiteral("add business"), [this]() -> QCoro::Task<> {
        auto asking = widgets::bound(this, promptBusinessName(this));
        const std::optional<QString> name = co_await asking;
        // A cancelled dialog and a name of blanks both end here, before the sheet becomes busy.
        if (!name || name->trimmed().isEmpty()) co_return;
        const QString trimmed = name->trimmed();
        setBusy(creatingText(trimmed));
        auto adding = widgets::bound(this, addBusiness(watcher_->container(), trimmed));
        const std::optional<QString> id = co_await adding;
        if (!id) {
            // The sheet stays open after a failure and can be used again for another try.
            clearBusy();
            signin::showSnack(this, kSwitcherCreateFailed);
            co_return;
        }
        // This order matters: closeSheet() returns at once while busy_ is still set.
        clearBusy();
        closeSheet();
    });
}

}  // namespace features::businesses
