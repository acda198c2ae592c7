/*
 * Keeps a navigation rail, a bottom bar and a stack of pages in step with the session, the current
 * path and the width. Page changes, provider changes and crossing the tablet width lead to
 * rebuild(), which works out the allowed items, the selection and which of the two navigations
 * shows. A click goes out through choose() to the Navigator, which comes back with showPage() when
 * the target belongs to the shell. Rail and bar are filled from the same item list, so one index
 * means the same item in both.
 */
#include "core/router/app_shell.h"

#include "core/router/navigation_item.h"
#include "core/router/navigator.h"
#include "core/router/redirect.h"
#include "core/router/route_table.h"
#include "core/router/screen_builders.h"
#include "core/router/shell_providers.h"
#include "core/state/provider_watcher.h"
#include "core/widgets/responsive_layout.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/router/route_session.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPointer>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The effect is removed when the fade ends, because a widget with a graphics effect is drawn
// through an offscreen image on each repaint. The page is the parent of the effect and the
// animation, so both go with it if it is deleted in the middle of a fade.
void fadeIn(QWidget *page) {
    if (!Navigator::animationsEnabled()) return;
    auto *effect = new QGraphicsOpacityEffect(page);
    page->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", page);
    fade->setDuration(kShellFadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    QObject::connect(fade, &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace

AppShell::AppShell(Navigator &navigator, QWidget *parent)
    : QWidget(parent),
      navigator_(navigator),
      watcher_(new state::ProviderWatcher(this, [this] { rebuild(); }, navigator.container())),
      rail_(new QWidget(this)),
      railLine_(dividerLine(this, true)),
      bar_(new QWidget(this)),
      barLine_(dividerLine(this)),
      pages_(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("shell"));
    pages_->setObjectName(QStringLiteral("adminShellNav"));
    rail_->setObjectName(QStringLiteral("shell.rail"));
    bar_->setObjectName(QStringLiteral("shell.bar"));
    rail_->setAttribute(Qt::WA_StyledBackground);
    bar_->setAttribute(Qt::WA_StyledBackground);
    rail_->setProperty("navigation", QStringLiteral("rail"));
    bar_->setProperty("navigation", QStringLiteral("bar"));
    rail_->setFixedWidth(96);
    bar_->setFixedHeight(68);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(rail_);
    row->addWidget(railLine_);
    row->addWidget(pages_, 1);
    column->addLayout(row, 1);
    column->addWidget(barLine_);
    column->addWidget(bar_);
    // This comes last because rebuild() uses the rail, the bar, their lines and the pages.
    watcher_->rebuild();
}

// The first item whose path begins the address wins, so "/menu/edit" selects "/menu", and the
// order matters if one item's path begins another's. No match gives 0, also for an empty list, so
// 0 need not be a valid index.
int AppShell::selectedIndexFor(const QString &path, const std::vector<const ShellItem *> &items) {
    for (size_t i = 0; i < items.size(); ++i)
        if (path.startsWith(items[i]->path)) return int(i);
    return 0;
}

void AppShell::rebuild() {
    const std::optional<AuthSession> &session = watcher_->watch(routeSessionProvider);
    const bool fullscreen = watcher_->watch(billFullscreenProvider);
    // An empty optional means no restriction, not that nothing is allowed.
    const AllowedRoutes allowed = allowedRoutesFor(session);
    // The list holds pointers to the entries of shellItems(), so those entries must outlive the
    // shell.
    std::vector<const ShellItem *> items;
    for (const ShellItem &item : shellItems())
        if ((!allowed || allowed->contains(item.path)) && hasScreen(item.path)) items.push_back(&item);
    // The buttons are made anew only when the list differs; otherwise just their selected state
    // changes.
    const bool itemsChanged = items != items_;
    items_ = std::move(items);
    selected_ = selectedIndexFor(location_.path, items_);
    wide_ = ResponsiveLayout::isTabletWidth(width());

    if (itemsChanged) {
        auto fillOne = [this](QWidget *host, std::vector<NavigationItem *> &buttons, bool rail) {
            // A widget can hold only one layout, so the old one must go before the new one is
            // made. Deleting a layout leaves its widgets alive, which is why the buttons are
            // deleted separately.
            delete host->layout();
            for (NavigationItem *b : buttons) delete b;
            buttons.clear();
            QBoxLayout *layout = rail ? static_cast<QBoxLayout *>(new QVBoxLayout(host))
                                      : static_cast<QBoxLayout *>(new QHBoxLayout(host));
            fill(layout, buttons, rail);
        };
        fillOne(rail_, railButtons_, true);
        fillOne(bar_, barButtons_, false);
    }
    for (size_t i = 0; i < items_.size(); ++i) {
        railButtons_[i]->setSelected(int(i) == selected_);
        barButtons_[i]->setSelected(int(i) == selected_);
    }
    // The fullscreen flag counts only on a cashier path, so one left set elsewhere does not hide
    // the rail. The bottom bar does not depend on the flag.
    const bool hideRail = fullscreen && location_.path.startsWith(QLatin1String("/cashier"));
    rail_->setVisible(wide_ && !hideRail);
    railLine_->setVisible(wide_ && !hideRail);
    bar_->setVisible(!wide_);
    barLine_->setVisible(!wide_);
    // Messages show above the bottom navigation, which stays within reach under them.
    if (!isWindow())
        if (SnackBarHost *snacks = SnackBarHost::of(this)) snacks->setBottomInset(wide_ ? 0 : bar_->height());
}

// Reads items_, which must already hold the new list. Each click keeps its index and not the item;
// that stays right because the buttons are refilled whenever the list changes.
void AppShell::fill(QBoxLayout *layout, std::vector<NavigationItem *> &buttons, bool rail) {
    layout->setContentsMargins(rail ? 8 : 4, rail ? 16 : 2, rail ? 8 : 4, rail ? 16 : 2);
    layout->setSpacing(rail ? 8 : 0);
    QWidget *host = rail ? rail_ : bar_;
    for (size_t i = 0; i < items_.size(); ++i) {
        auto *button = new NavigationItem(items_[i]->label, items_[i]->icon, host);
        const QString area = items_[i]->path.mid(1);
        button->setObjectName(QStringLiteral("shell.%1.%2").arg(rail ? QStringLiteral("rail") : QStringLiteral("bar"), area));
        QPointer<AppShell> self(this);
        connect(button, &NavigationItem::clicked, this, [self, i] {
            if (self) self->choose(int(i));
        });
        buttons.push_back(button);
        layout->addWidget(button);
    }
    // The stretch takes the spare height and keeps the rail's buttons together at the top.
    if (rail) layout->addStretch(1);
}

// isVisibleTo answers for the shell alone, so the result is right even while the shell itself is
// not on screen.
bool AppShell::railShown() const {
    return rail_->isVisibleTo(this);
}

bool AppShell::barShown() const {
    return bar_->isVisibleTo(this);
}

// The fullscreen flag is cleared on leaving for another item, and pages pushed over the first are
// dropped before the Navigator is asked to go.
void AppShell::choose(int index) {
    if (index < 0 || index >= int(items_.size())) return;
    const QString path = items_[size_t(index)]->path;
    if (path != QLatin1String("/cashier")) watcher_->notifier(billFullscreenProvider).setState(false);
    popToFirst();
    navigator_.go(path);
}

// Old pages are deleted later and not at once, since the call may come from a click handler inside
// one of them. The location is stored before rebuild(), which derives the selection from it.
void AppShell::showPage(const Location &location, QWidget *page) {
    while (pages_->count() > 0) {
        QWidget *old = pages_->widget(pages_->count() - 1);
        pages_->removeWidget(old);
        old->deleteLater();
    }
    location_ = location;
    pages_->addWidget(page);
    pages_->setCurrentWidget(page);
    fadeIn(page);
    rebuild();
}

void AppShell::pushPage(const Location &location, QWidget *page) {
    location_ = location;
    pages_->addWidget(page);
    pages_->setCurrentWidget(page);
    rebuild();
}

// The first page stays, so popping never leaves the shell without a page.
void AppShell::popPage() {
    if (pages_->count() <= 1) return;
    QWidget *top = pages_->widget(pages_->count() - 1);
    pages_->removeWidget(top);
    top->deleteLater();
    pages_->setCurrentIndex(pages_->count() - 1);
}

void AppShell::popToFirst() {
    while (pages_->count() > 1) popPage();
}

int AppShell::depth() const {
    return pages_->count();
}

void AppShell::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // wide_ holds the width class of the last rebuild, so a resize within the same class costs
    // nothing more.
    if (ResponsiveLayout::isTabletWidth(width()) != wide_) rebuild();
}
