/*
 * Holds the waiter's three tabs behind a bottom bar and shows them while a waiter is signed in.
 * The refresh picks between the spinner and the page, builds the first tab once a waiter is there
 * and sends the app to the login when there is none. One tab exists at a time: selectTab records
 * the index and buildTab replaces the widget, so a tab starts afresh when it is chosen again. The
 * index ties together the builders, the buttons and the icons, which must keep the same order.
 */
#include "features/waiter_tablet/shell/waiter_shell.h"

#include "core/router/navigator.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/icon.h"
#include "core/widgets/spinner.h"
#include "features/menu/menu_live_sync.h"
#include "features/auth/current_staff_providers.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/shell/history_tab.h"
#include "features/waiter_tablet/shell/orders_tab.h"
#include "features/waiter_tablet/shell/tables_tab.h"
#include "features/waiter_tablet/widgets/tab_parts.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

namespace features::waiter_tablet {

namespace {

// Handed out by reference to one shared array, so a changed entry applies to all shells. An entry
// may be empty: selectTab then refuses that tab and buildTab hides its button.
std::array<WaiterShell::TabBuilder, 3> &builders() {
    static std::array<WaiterShell::TabBuilder, 3> all{
        [](state::ProviderContainer &c, QWidget *parent) -> QWidget * { return new TablesTab(c, parent); },
        [](state::ProviderContainer &c, QWidget *parent) -> QWidget * { return new OrdersTab(c, parent); },
        [](state::ProviderContainer &c, QWidget *parent) -> QWidget * { return new HistoryTab(c, parent); }};
    return all;
}

}  // namespace

// Keeps the menu's live listeners for as long as the shell exists.
struct WaiterShell::MenuSync {
    explicit MenuSync(state::ProviderContainer &container) : listeners(menu::listenMenuLiveSync(container)) {}
    menu::MenuLiveSyncListeners listeners;
};

WaiterShell::WaiterShell(state::ProviderContainer &c, QWidget *parent) : QWidget(parent) {
    setObjectName(names::kWaiterShell);
    fillSurface(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    spinner_ = new QWidget(stack_);
    spinner_->setObjectName(names::kShellSpinner);
    auto *spin = new QVBoxLayout(spinner_);
    spin->addWidget(new Spinner(32), 0, Qt::AlignCenter);
    stack_->addWidget(spinner_);
    page_ = new QWidget(stack_);
    auto *pageLayout = new QVBoxLayout(page_);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    tabHost_ = new QVBoxLayout;
    pageLayout->addLayout(tabHost_, 1);
    auto *bar = new QFrame(page_);
    bar->setObjectName(QStringLiteral("waiterShell.bar"));
    const QColor veil = tinted(AppColors::background(), 0xE6);
    // The object name contains a dot, which a style sheet would read as the start of a class name,
    // hence the backslash.
    bar->setStyleSheet(QStringLiteral("QFrame#waiterShell\\.bar{background:%1;border-top:1px solid %2;}")
                           .arg(cssColor(veil), AppColors::surfaceBorder().name()));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 6, 12, 10);
    const QStringList labels{QStringLiteral("Tables"), QStringLiteral("Orders"), QStringLiteral("History")};
    const QString objectNames[3] = {names::kShellTabTables, names::kShellTabOrders, names::kShellTabHistory};
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = new QToolButton(bar);
        buttons_[i]->setText(labels.at(i));
        buttons_[i]->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        buttons_[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        buttons_[i]->setIconSize(QSize(22, 22));
        buttons_[i]->setObjectName(objectNames[i]);
        buttons_[i]->setMinimumHeight(52);
        buttons_[i]->setCursor(Qt::PointingHandCursor);
        connect(buttons_[i], &QToolButton::clicked, this, [this, i] { selectTab(i); });
        row->addWidget(buttons_[i], 1);
    }
    pageLayout->addWidget(bar);
    stack_->addWidget(page_);
    layout->addWidget(stack_);

    menuSync_ = new MenuSync(c);
    // Comes after the stack, page and buttons, because the first refresh may already build a tab
    // and style the bar.
    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, c);
    watcher_->rebuild();
}

WaiterShell::~WaiterShell() {
    // The sync is not a QObject child, so it has to be deleted by hand. This happens before the
    // base class destroys the tabs and the watcher.
    delete menuSync_;
}

void WaiterShell::selectTab(int tab) {
    // Choosing the open tab again changes nothing, so it keeps its state. The range is checked
    // before the index reaches the array.
    if (tab == tab_ || tab < 0 || tab > 2 || !builders()[std::size_t(tab)]) return;
    tab_ = tab;
    buildTab();
}

void WaiterShell::buildTab() {
    // The old tab is destroyed at once, which also takes it out of the layout; on the first build
    // there is nothing to delete. A switch must therefore not be started from code still running
    // inside that tab.
    delete current_;
    current_ = builders()[std::size_t(tab_)](watcher_->container(), page_);
    tabHost_->addWidget(current_);
    static const Icon::Name icons[3] = {Icon::tableRestaurant, Icon::receiptLong, Icon::history};
    for (int i = 0; i < 3; ++i) {
        const bool on = i == tab_;
        buttons_[i]->setVisible(bool(builders()[std::size_t(i)]));
        buttons_[i]->setIcon(Icon::icon(icons[i], on ? AppColors::neonGreen() : AppColors::textMuted(), 22));
        // An unselected button has a transparent underline of the same 3 pixels, so its height
        // does not jump on selection.
        buttons_[i]->setStyleSheet(
            QStringLiteral("QToolButton{background:transparent;border:none;border-bottom:3px solid %1;color:%2;"
                           "font-size:12px;font-weight:%3;}")
                .arg(on ? AppColors::neonGreen().name() : QStringLiteral("transparent"),
                     on ? AppColors::neonGreen().name() : AppColors::textMuted().name(),
                     on ? QStringLiteral("800") : QStringLiteral("500")));
    }
}

void WaiterShell::refresh() {
    // The value is unused; watching it is what ties the refresher to this shell.
    watcher_->watch(auth::liveWaiterRefresherProvider);
    const auto &waiter = watcher_->watch(auth::currentWaiterProvider);
    if (!waiter) {
        stack_->setCurrentWidget(spinner_);
        // Refresh can run several times without a waiter, and the flag lets just the first run
        // schedule the move to the login. It is cleared once a waiter is there.
        if (leaving_) return;
        leaving_ = true;
        // The first refresh runs inside the constructor, so the navigation waits for the event
        // loop. With the shell as context, the call is dropped if the shell is destroyed before
        // then.
        QTimer::singleShot(0, this, [] {
            if (Navigator *navigator = rootNavigator()) navigator->go(QStringLiteral("/login"));
        });
        return;
    }
    leaving_ = false;
    stack_->setCurrentWidget(page_);
    // An existing tab survives changes to the waiter's data; rebuilding it on each refresh would
    // throw away its state.
    if (!current_) buildTab();
}

}  // namespace features::waiter_tablet
