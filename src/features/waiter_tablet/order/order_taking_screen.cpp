/*
 * Builds the order screen for one table and seat and keeps its header, tab stack, cart bar and
 * bottom bar consistent. Handlers for taps and requests change a few fields, such as the current
 * tab and whether the search is open, and refresh() then works out from them and from the watched
 * providers what is visible. The search text, the order context and the requested tab live in the
 * provider container, so the screen writes them there instead of calling the tabs. Construction
 * follows a fixed order: the watcher, the widgets, the first rebuild, then enter().
 */
#include "features/waiter_tablet/order/order_taking_screen.h"

#include "core/router/navigator.h"
#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/text_style.h"
#include "features/auth/current_staff_providers.h"
#include "features/help/demo_help_button.h"
#include "features/settings/region_provider.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter_tablet/history/order_history_tab.h"
#include "features/waiter_tablet/menu/order_menu_tab.h"
#include "features/waiter_tablet/menu/waiter_menu.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/order/cart_review_sheet.h"
#include "features/waiter_tablet/order/order_bottom_nav.h"
#include "features/waiter_tablet/order/order_voice_tab.h"
#include "features/waiter_tablet/taking/cart_providers.h"
#include "features/waiter_tablet/taking/order_screen_model.h"
#include "features/waiter_tablet/taking/tablet_format.h"
#include "features/waiter_tablet/widgets/pulse_halo.h"
#include "features/waiter_tablet/widgets/tab_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace features::waiter_tablet {

namespace {

// The VIEW button breathes slowly: it draws the eye without hurrying the waiter.
constexpr int kViewPulseHalfPeriodMs = 1200;

// The 22 pixel radius is half of the fixed 44 pixel side, which turns the background into a
// circle. The icon size must match the one refresh() uses when it swaps the glyph.
QToolButton *roundTool(Icon::Name icon, const QString &name, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(Icon::icon(icon, AppColors::textPrimary(), 22));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(44, 44);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton{background:%1;border:none;border-radius:22px;font-size:18px;}")
                              .arg(AppColors::surfaceLight().name()));
    return button;
}

}  // namespace

OrderTakingScreen::OrderTakingScreen(int64_t table, int64_t seat, state::ProviderContainer &c, QWidget *parent)
    : QWidget(parent), table_(table), seat_(seat) {
    setObjectName(names::kOrderTaking);
    // Made before the widgets because their handlers publish through it.
    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, c);
    fillSurface(this);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    header_ = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(12, 10, 12, 6);
    backButton_ = roundTool(Icon::arrowBack, names::kOrderBack, header_);
    // Takes the same two branches as back(), so the arrow and Escape behave alike.
    connect(backButton_, &QToolButton::clicked, this, [this] {
        if (searchOpen_) {
            closeSearch();
        } else {
            goBackToTables();
        }
    });
    headerRow->addWidget(backButton_);
    titleBlock_ = new QWidget(header_);
    auto *titles = new QVBoxLayout(titleBlock_);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(0);
    title_ = styledLabel(QString(), AppTypography::headingSmall(), titleBlock_);
    title_->setObjectName(names::kOrderTitle);
    // The restaurant name comes from the settings. Plain text shows characters such as < as typed,
    // where the label's default would try to detect rich text.
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    subtitle_ = styledLabel(QString(), AppTypography::label(), titleBlock_);
    subtitle_->setObjectName(names::kOrderSubtitle);
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setAlignment(Qt::AlignCenter);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    headerRow->addWidget(titleBlock_, 1);
    search_ = new QLineEdit(header_);
    search_->setObjectName(names::kOrderSearchField);
    search_->setPlaceholderText(QStringLiteral("Search menu…"));
    search_->addAction(Icon::icon(Icon::search, AppColors::textSecondary(), 20), QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    search_->setMinimumHeight(44);
    search_->hide();
    // Fires for typing, for the field's clear button and for closeSearch(), so the provider
    // follows the field on each of these paths.
    connect(search_, &QLineEdit::textChanged, this,
            [this](const QString &text) { watcher_->notifier(waiterMenuSearchProvider).setState(text); });
    headerRow->addWidget(search_, 1);
    searchButton_ = roundTool(Icon::search, names::kOrderSearchOpen, header_);
    // The button stays enabled on the voice tab, so the tab is checked here at the moment of the
    // tap.
    connect(searchButton_, &QToolButton::clicked, this, [this] {
        if (tab_ == menuTab) openSearch();
    });
    headerRow->addWidget(searchButton_);
    headerRow->addWidget(new help::DemoHelpButton(QStringLiteral("waiter"), c, header_));
    page->addWidget(header_);

    tabs_ = new QStackedWidget(this);
    menu_ = new OrderMenuTab(c, tabs_);
    voice_ = new OrderVoiceTab(c, tabs_);
    history_ = new OrderHistoryTab(c, table_, seat_, tabs_);
    // The pages go in by the order of the Tab enum, because switchTo() passes the tab number
    // straight to setCurrentIndex().
    tabs_->addWidget(menu_);
    tabs_->addWidget(voice_);
    tabs_->addWidget(history_);
    page->addWidget(tabs_, 1);
    // The value is kept in recording_ as well as shown, because refresh() hands it to the bottom
    // bar again on each pass. The bar is created further down, so this must not fire during
    // construction.
    connect(voice_, &OrderVoiceTab::recordingChanged, this, [this](bool recording) {
        recording_ = recording;
        bottomNav_->setState(tab_, recording_);
    });
    // Both requests use switchTo() and not setTab(), so the screen adds no haptic click of its
    // own.
    connect(history_, &OrderHistoryTab::closeRequested, this, [this] { switchTo(menuTab); });
    connect(history_, &OrderHistoryTab::addMoreRequested, this, [this] { switchTo(menuTab); });

    // The cart bar sits on a layer of its own, so its pulse repaints nothing else.
    cartBar_ = new QFrame(this);
    cartBar_->setObjectName(names::kOrderCartBar);
    // The backslash escapes the dot in the object name; without it the style sheet would read
    // cartBar as a class name. Selecting by name also keeps the background off the child labels.
    cartBar_->setStyleSheet(QStringLiteral("QFrame#orderTaking\\.cartBar{background:%1;border-radius:18px;}")
                                .arg(AppColors::textPrimary().name()));
    auto *bar = new QHBoxLayout(cartBar_);
    bar->setContentsMargins(16, 8, 8, 8);
    bar->addWidget(Icon::label(Icon::shoppingCart, AppColors::background(), 24, cartBar_));
    auto *cartTexts = new QVBoxLayout;
    cartTexts->setSpacing(0);
    cartCount_ = new QLabel(cartBar_);
    cartCount_->setObjectName(names::kOrderCartText);
    const QColor dimmed = tinted(AppColors::background(), 0xB0);
    cartCount_->setStyleSheet(QStringLiteral("color:%1;font-size:11px;font-weight:700;").arg(cssColor(dimmed)));
    cartTotal_ = new QLabel(cartBar_);
    cartTotal_->setObjectName(names::kOrderCartTotal);
    cartTotal_->setStyleSheet(QStringLiteral("color:white;font-size:20px;font-weight:800;"));
    cartTexts->addWidget(cartCount_);
    cartTexts->addWidget(cartTotal_);
    bar->addLayout(cartTexts, 1);
    auto *view = new QPushButton(QStringLiteral("VIEW"), cartBar_);
    view->setIcon(Icon::icon(Icon::visibility, AppColors::background(), 20));
    view->setIconSize(QSize(20, 20));
    view->setObjectName(names::kOrderCartView);
    view->setMinimumSize(110, 48);
    view->setCursor(Qt::PointingHandCursor);
    view->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:14px;"
                                       "font-weight:800;font-size:15px;}")
                            .arg(AppColors::neonGreen().name()));
    connect(view, &QPushButton::clicked, this, [this] { openReview(); });
    auto *viewHalo = new PulseHalo(view, 5, 14, cartBar_);
    viewHalo->setObjectName(QStringLiteral("orderTaking.cartViewPulse"));
    viewHalo->setColor(AppColors::neonGreen());
    viewHalo->setPulse(kViewPulseHalfPeriodMs);
    // The halo goes into the row in place of the button it was given.
    bar->addWidget(viewHalo);
    // The margins belong to this row and not to the page. When the cart bar is hidden the row has
    // nothing visible in it, so its margins vanish too and the tabs get the full height.
    auto *barRow = new QHBoxLayout;
    barRow->setContentsMargins(16, 6, 16, 6);
    barRow->addWidget(cartBar_);
    page->addLayout(barRow);

    bottomNav_ = new OrderBottomNav(this);
    connect(bottomNav_, &OrderBottomNav::tabRequested, this, [this](int tab) { setTab(tab); });
    page->addWidget(bottomNav_);

    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape works while the focus is on this screen or a child such as the search field, not
    // while it is elsewhere in the window.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { back(); });

    // The old and new values are ignored because takeRequestedTab() reads the provider itself.
    watcher_->listen<std::optional<int>>(requestedOrderTabProvider,
                                         [this](const std::optional<int> *, const std::optional<int> &) {
                                             takeRequestedTab();
                                         });
    // Must follow the creation of all the widgets above: refresh() writes to the header, the cart
    // bar and the bottom bar without checking the pointers.
    watcher_->rebuild();
    // The order's table and seat are set at once, so a review opened right away sends for this seat.
    enter();
}

void OrderTakingScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    enter();
}

// The body runs once per screen, since entered_ is not reset. The constructor's call does the work
// and later calls from showEvent() return at once, so showing the screen again does not wipe a
// search in progress.
void OrderTakingScreen::enter() {
    if (entered_) return;
    entered_ = true;
    const OrderContext context = watcher_->read(orderContextProvider);
    // Writes only on a difference, and edits a copy so the context's other fields survive. With
    // the context at table 4 seat 1 and this screen at table 4 seat 2, only the seat changes.
    if (context.tableNumber != table_ || context.seatNumber != seat_) {
        OrderContext next = context;
        next.tableNumber = table_;
        next.seatNumber = seat_;
        watcher_->notifier(orderContextProvider).setState(next);
    }
    // The provider is shared through the container, so text left there would filter the menu while
    // this screen's own field is empty.
    watcher_->notifier(waiterMenuSearchProvider).setState(QString());
}

// Values are taken with watch() so that a change in one of them runs this again; tab and search
// changes call it directly. It only reads state and sets widgets, so repeated runs do no harm.
void OrderTakingScreen::refresh() {
    const auto &settings = watcher_->watch(settingsProvider);
    title_->setText(restaurantTitle(settings ? settings->restaurantName : QString()));
    const auto &waiter = watcher_->watch(auth::currentWaiterProvider);
    subtitle_->setText(waiterSeatLine(waiter ? std::optional<QString>(waiter->name) : std::nullopt, table_, seat_));
    const int64_t count = watcher_->watch(cartCountProvider);
    const double total = watcher_->watch(cartTotalProvider);
    cartCount_->setText(cartBarCount(count));
    cartTotal_->setText(wholeAmount(*watcher_->watch(regionProvider), total));
    const bool history = tab_ == historyTab;
    header_->setVisible(!history);
    bottomNav_->setVisible(!history);
    // With 3 items in the cart the bar shows on the menu tab and hides on the other two; with 0
    // items it hides everywhere.
    cartBar_->setVisible(tab_ == menuTab && count > 0);
    // On the voice tab the search is crossed out and does nothing; icons change only with their state.
    const auto showIcon = [](QToolButton *button, Icon::Name icon) {
        // The property remembers the last icon set, so a refresh caused by a cart change does not
        // build the same icon again.
        if (button->property("glyph").toInt() == int(icon)) return;
        button->setProperty("glyph", int(icon));
        button->setIcon(Icon::icon(icon, AppColors::textPrimary(), 22));
    };
    showIcon(searchButton_, tab_ == voiceTab ? Icon::searchOff : Icon::search);
    searchButton_->setVisible(!searchOpen_);
    showIcon(backButton_, searchOpen_ ? Icon::close : Icon::arrowBack);
    backButton_->setToolTip(searchOpen_ ? QStringLiteral("Close search") : QStringLiteral("Back to tables"));
    // The title and the search field sit in the same row with equal stretch, and exactly one of
    // them is visible at a time.
    titleBlock_->setVisible(!searchOpen_);
    search_->setVisible(searchOpen_);
    bottomNav_->setState(tab_, recording_);
}

void OrderTakingScreen::takeRequestedTab() {
    const std::optional<int> requested = watcher_->read(requestedOrderTabProvider);
    if (!requested) return;
    if (*requested != tab_) switchTo(*requested);
    // The request is used up once taken, even if switchTo() refused it. Clearing waits for the
    // next event loop turn because this may run inside the provider's own notification; the
    // notification for the cleared value then stops at the empty check above. The timer is dropped
    // if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { watcher_->notifier(requestedOrderTabProvider).setState(std::nullopt); });
}

// The path for taps on the bottom bar: tapping the current tab gives neither a click nor a
// refresh.
void OrderTakingScreen::setTab(int tab) {
    if (tab == tab_) return;
    haptics::selectionClick();
    switchTo(tab);
}

// A number outside 0 to 2 leaves everything unchanged. The field is set before refresh(), which
// reads it, and the voice tab is told on each switch whether it is the one shown.
void OrderTakingScreen::switchTo(int tab) {
    if (tab < menuTab || tab > historyTab) return;
    tab_ = tab;
    tabs_->setCurrentIndex(tab);
    voice_->setActive(tab == voiceTab);
    refresh();
}

void OrderTakingScreen::openSearch() {
    haptics::selectionClick();
    searchOpen_ = true;
    refresh();
    // The field was hidden until the refresh() above, so the focus is requested one event loop
    // turn later, when it has been shown.
    QTimer::singleShot(0, search_, [field = QPointer<QLineEdit>(search_)] {
        if (field) field->setFocus();
    });
}

void OrderTakingScreen::closeSearch() {
    haptics::selectionClick();
    searchOpen_ = false;
    search_->clear();
    // clear() emits no textChanged when the field is already empty, so the provider is reset
    // explicitly as well.
    watcher_->notifier(waiterMenuSearchProvider).setState(QString());
    refresh();
}

// With the search open it takes two calls to leave: the first closes the search, the second goes
// to the tables.
void OrderTakingScreen::back() {
    if (searchOpen_) {
        closeSearch();
        return;
    }
    goBackToTables();
}

// Clears the shared search text before leaving. Without a root navigator the text is still cleared
// but the screen stays.
void OrderTakingScreen::goBackToTables() {
    haptics::selectionClick();
    watcher_->notifier(waiterMenuSearchProvider).setState(QString());
    if (Navigator *navigator = rootNavigator()) navigator->go(QStringLiteral("/waiter/tables"));
}

// Uses the screen's own table and seat, not the shared context, so the sheet matches what the
// header shows.
void OrderTakingScreen::openReview() {
    haptics::mediumImpact();
    CartReviewSheet::open(this, watcher_->container(), table_, seat_);
}

}  // namespace features::waiter_tablet
