/*
 * Runs the kitchen display: the page is built once and then redrawn by refresh, which the provider
 * watcher and a one-second tick both call. refresh hands the order list and the gate to
 * KitchenBoard, writes the top bar, columns and footer, and queues afterFrame, where the board
 * looks for arrivals that call for the chime and the flash. The width picks the arrangement
 * through resizeEvent and layoutTopBar. When no staff member is signed in, refresh draws nothing
 * and sends the display to the login page.
 */
#include "features/kitchen/kitchen_orders_screen.h"

#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/router/navigator.h"
#include "core/sound/win_chime.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/icon.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "core/widgets/app_button.h"
#include "core/widgets/background_layers.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/responsive_layout.h"
#include "core/widgets/spinner.h"
#include "core/widgets/widget_task.h"
#include "features/kitchen/kitchen_providers.h"
#include "features/kitchen/object_names.h"
#include "features/kitchen/printer_sheet_model.h"
#include "features/kitchen/widgets/kitchen_column.h"
#include "features/kitchen/widgets/kitchen_menu_view.h"
#include "features/kitchen/widgets/kitchen_more_sheet.h"
#include "features/kitchen/widgets/kitchen_printer_sheet.h"
#include "features/kitchen/widgets/kitchen_style.h"
#include "features/kitchen/widgets/kitchen_summary_view.h"
#include "features/menu/menu_live_sync.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace features::kitchen {

namespace {

// How long the NEW column stays highlighted after the latest arrival.
constexpr int64_t kFlashMs = 1'800;

// Keeps the menu in line with the cloud while the display is shown.
class MenuSync : public QObject {
public:
    // The listeners live exactly as long as this object, which Qt deletes together with its
    // parent, the screen.
    MenuSync(QObject *parent, state::ProviderContainer &container)
        : QObject(parent), listeners_(menu::listenMenuLiveSync(container)) {}

private:
    menu::MenuLiveSyncListeners listeners_;
};

// Wraps the wait for the answer in a task, so that confirmLogout can hand it to widgets::bound.
QCoro::Task<QVariant> resultOf(DialogRoute *dialog) {
    co_return co_await dialog->result();
}

QToolButton *iconButton(const QString &name, Icon::Name glyph, const QString &tip, QWidget *parent) {
    QToolButton *button = kitchenToolButton(name, tip, parent);
    // The glyph is kept as a property so that styleIconButton can draw it again in another colour,
    // and so that a button can change its icon with its state.
    button->setProperty("glyph", int(glyph));
    return button;
}

// An active button takes the accent even when `iconColour` is given. An inactive one shows a given
// colour at full strength and the default text colour at 70 %. The icon is drawn from the "glyph"
// property, so a caller that changes the glyph must set it before calling this.
void styleIconButton(QToolButton *button, bool active, std::optional<QColor> iconColour = std::nullopt) {
    const QColor accent = AppColors::neonGreen();
    const QColor base = iconColour.value_or(AppColors::kitchenText());
    QColor fill = active ? accent : base, border = fill, icon = active ? accent : base;
    fill.setAlphaF(active ? 0.14f : 0.04f);
    border.setAlphaF(active ? 0.40f : 0.08f);
    if (!active && !iconColour) icon.setAlphaF(0.70f);
    setStyleIfChanged(button,
                      QStringLiteral("QToolButton{background:%1;border:1px solid %2;color:%3;border-radius:10px;"
                                     "font-size:16px;}")
                          .arg(kitchenCss(fill), kitchenCss(border), kitchenCss(icon)));
    const QVariant glyph = button->property("glyph");
    if (glyph.isValid()) button->setIcon(Icon::icon(Icon::Name(glyph.toInt()), icon, 22));
}

// A stat's icon and small capitalised label (wrapping on narrow phones), its value under it.
QWidget *footerStat(Icon::Name icon, const QString &label, QLabel **value, QWidget *parent, const QColor &colour) {
    QWidget *box = kitchenIconText(icon, label, 11, true, parent, kitchenDim(), true);
    // Relies on kitchenIconText placing the icon first in its layout; a change of order there must
    // be followed here. The value label is only created by this function, and the caller has to
    // place it.
    box->layout()->itemAt(0)->widget()->setStyleSheet(
        QStringLiteral("QLabel{%1 color:%2;background:transparent;}").arg(Icon::css(15), kitchenCss(colour)));
    *value = kitchenLabel(QStringLiteral("0"), 18, true, parent, colour);
    return box;
}

// The view switch's button: its icon beside its word, white on the chosen one; `compact` on a
// phone, where the switch shares its row with two controls.
void styleViewButton(QPushButton *button, bool selected, bool compact) {
    const QColor text = selected ? AppColors::kitchenText() : kitchenDim();
    button->setIcon(Icon::icon(Icon::Name(button->property("glyph").toInt()), text, 18));
    // The padding goes in through a second arg call because the call with several strings takes no
    // numbers. It is 4 pixels on a phone and 10 on a wider screen.
    setStyleIfChanged(
        button, selected ? QStringLiteral("QPushButton{background:qlineargradient(x1:0,y1:0,x2:1,y2:0,"
                                          "stop:0 %1,stop:1 %2);color:%3;border-radius:10px;border:none;"
                                          "padding:4px %4px;font-weight:bold;min-height:36px;}")
                               .arg(kitchenCss(AppColors::neonGreen()), kitchenCss(AppColors::neonGreen().lighter(120)),
                                    kitchenCss(text))
                               .arg(compact ? 4 : 10)
                         : QStringLiteral("QPushButton{background:transparent;color:%1;border-radius:10px;border:none;"
                                          "padding:4px %2px;min-height:36px;}")
                               .arg(kitchenCss(text))
                               .arg(compact ? 4 : 10));
}

}  // namespace

// Builds the page from top to bottom: top bar, reconnecting pill, body and footer. The watcher's
// callback is refresh, which writes to nearly all of these widgets, so nothing is watched through
// it until the end, when setViewMode makes the first refresh.
KitchenOrdersScreen::KitchenOrdersScreen(state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent),
      watcher_(new state::ProviderWatcher(
          this, [this] { refresh(); }, container)),
      page_(new QVBoxLayout(this)) {
    setObjectName(names::screen);
    fillKitchenBackground(this);
    // The app's light scroll handles glare on the dark board: the kitchen's are dim.
    QColor handle = AppColors::kitchenDim();
    handle.setAlpha(90);
    // Set on the screen itself, so it reaches the scroll bars of the board and of the views added
    // later.
    setStyleSheet(QStringLiteral("QScrollBar::handle { background: %1; }").arg(kitchenCss(handle)));
    // Behind the page outside fullscreen.
    orbs_ = new BgOrbs(this);
    grid_ = new GridPattern(this);
    page_->setContentsMargins(0, 8, 0, 8);
    page_->setSpacing(6);
    new MenuSync(this, watcher_->container());

    buildTopBar();

    reconnecting_ = new QFrame(this);
    reconnecting_->setObjectName(names::reconnecting);
    reconnecting_->setProperty("kitchenPill", true);  // the name's dot does not serve as a style sheet id
    reconnecting_->setStyleSheet(QStringLiteral("QFrame[kitchenPill=\"true\"]{background:%1;border-radius:12px;}")
                                     .arg(kitchenCss(AppColors::kitchenOrange())));
    auto *pill = new QHBoxLayout(reconnecting_);
    pill->setContentsMargins(12, 4, 12, 4);
    pill->setSpacing(8);
    auto *spinner = new Spinner(14, reconnecting_);
    spinner->setColor(AppColors::kitchenText());
    pill->addWidget(spinner);
    pill->addWidget(kitchenLabel(QStringLiteral("Reconnecting…"), 12, true, reconnecting_, AppColors::kitchenText()));
    reconnecting_->hide();
    page_->addWidget(reconnecting_, 0, Qt::AlignHCenter);

    // renderBoard picks pages by number, so they must be added in this order: 0 the board, 1 the
    // "OFF" notice, 2 the host of the summary and the menu.
    body_ = new QStackedWidget(this);
    boardPage_ = new QWidget(body_);
    auto *boardScroll = new QScrollArea(body_);
    boardScroll->setWidgetResizable(true);
    boardScroll->setFrameShape(QFrame::NoFrame);
    boardScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    boardScroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    boardPage_->setStyleSheet(QStringLiteral("background:transparent;"));
    columnsLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, boardPage_);
    columnsLayout_->setSpacing(12);
    columns_[0] = new KitchenColumn(names::columnNew, QStringLiteral("NEW"), Icon::notificationsActive,
                                    AppColors::kitchenNew(), watcher_->container(), boardPage_);
    columns_[1] = new KitchenColumn(names::columnCooking, QStringLiteral("COOKING"), Icon::localFireDepartment,
                                    AppColors::kitchenOrange(), watcher_->container(), boardPage_);
    columns_[2] = new KitchenColumn(names::columnReady, QStringLiteral("READY"), Icon::checkCircle,
                                    AppColors::neonGreen(), watcher_->container(), boardPage_);
    for (KitchenColumn *column : columns_) columnsLayout_->addWidget(column, 1);
    // This stretch is item 3 of the layout, behind the three columns, and layoutTopBar addresses
    // it by that index.
    columnsLayout_->addStretch(0);  // under the sections of a narrow screen
    boardScroll->setWidget(boardPage_);
    body_->addWidget(boardScroll);

    displayOff_ = new QWidget(body_);
    displayOff_->setObjectName(names::displayOff);
    auto *off = new QVBoxLayout(displayOff_);
    off->addStretch(1);
    off->addWidget(Icon::label(Icon::desktopAccessDisabled, kitchenDim(), 56, displayOff_), 0, Qt::AlignHCenter);
    for (QLabel *label : {kitchenLabel(QStringLiteral("Kitchen Display is OFF"), 22, true, displayOff_),
                          kitchenLabel(QStringLiteral("Turn it on in Settings → Kitchen.\nKOT printing is unaffected."),
                                       14, false, displayOff_, kitchenDim())}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        off->addWidget(label);
    }
    off->addStretch(1);
    body_->addWidget(displayOff_);

    summaryHost_ = new QWidget(body_);
    // The layout needs no member of its own: setViewMode and renderBoard find it through
    // summaryHost_->layout() when they add a view.
    new QVBoxLayout(summaryHost_);
    body_->addWidget(summaryHost_);
    page_->addWidget(body_, 1);

    footer_ = new QFrame(this);
    footer_->setObjectName(names::footer);
    footer_->setProperty("kitchenFooter", true);
    footer_->setStyleSheet(QStringLiteral("QFrame[kitchenFooter=\"true\"]{background:%1;border-top:1px solid %2;}")
                               .arg(kitchenTint(AppColors::kitchenText(), 0.03),
                                    kitchenTint(AppColors::kitchenText(), 0.08)));
    auto *stats = new QHBoxLayout(footer_);
    stats->setContentsMargins(16, 8, 16, 8);
    // The order here fixes the indexes of footerValues_, which renderFooter writes by number: 0
    // pending, 1 completed, 2 average, 3 hidden. A stat added or moved must be changed in both
    // places.
    const struct {
        Icon::Name icon;
        const char *label;
        QColor colour;
    } defs[] = {{Icon::localFireDepartment, "PENDING ITEMS", AppColors::kitchenOrange()},
                {Icon::checkCircle, "COMPLETED", AppColors::neonGreen()},
                {Icon::timer, "AVG COOK TIME", AppColors::kitchenNew()},
                {Icon::history, "OVER 24H HIDDEN", kitchenDim()}};
    for (int i = 0; i < 4; ++i) {
        auto *stat = new QWidget(footer_);
        auto *col = new QVBoxLayout(stat);
        col->setContentsMargins(6, 0, 6, 0);
        col->setSpacing(2);
        col->addWidget(footerStat(defs[i].icon, QString::fromUtf8(defs[i].label), &footerValues_[i], stat,
                                  defs[i].colour));
        col->addWidget(footerValues_[i]);
        if (i > 0) {
            // A thin vertical rule between two stats.
            QFrame *rule = kitchenDivider(footer_);
            rule->setFixedSize(1, 36);
            stats->addWidget(rule);
            // The last stat and the rule before it are remembered because renderFooter hides them
            // while no order is over age.
            if (i == 3) hiddenRule_ = rule;
        }
        stats->addWidget(stat, 1);
        if (i == 3) hiddenStat_ = stat;
    }
    page_->addWidget(footer_);

    // These calls come last and in this order. layoutTopBar needs the top bar and the columns, and
    // sets the tablet_ flag that setViewMode uses to style the switch; setViewMode then fills
    // every label through refresh.
    layoutTopBar();
    setViewMode(ViewMode::board);
    scheduleTick();
    // The saved printer is reconnected once the display shows.
    QTimer::singleShot(0, this, [this] {
        async::fireAndForget(watcher_->notifier(printerServiceProvider).retryAutoConnect(), QStringLiteral("Kitchen"));
    });
}

KitchenOrdersScreen::~KitchenOrdersScreen() {
    // The timers are held by the Clock and not by Qt's parent and child tree, so they are
    // cancelled by hand.
    Clock::instance().cancel(tickTimer_);
    Clock::instance().cancel(flashTimer_);
    // Fullscreen is a state of the window, which can outlive this page, so it is given back here
    // for whatever is shown next.
    if (fullscreen_ && window()) window()->showNormal();
}

void KitchenOrdersScreen::scheduleTick() {
    // The callback holds a guarded pointer, which turns null when the screen is deleted, instead
    // of a bare `this`.
    const QPointer<KitchenOrdersScreen> self(this);
    tickTimer_ = Clock::instance().schedule(1'000, [self] {
        if (!self) return;
        self->tick();
        // The next call is armed only after this tick's work is done, so slow ticks cannot pile
        // up.
        self->scheduleTick();
    });
}

void KitchenOrdersScreen::tick() {
    // Brings the figures that depend on the time up to date: the count of orders hidden by age,
    // and the cancelled orders, which drop out after ten seconds.
    refresh();
    // The pulses rest while the display is hidden; the figures still follow.
    if (isVisible())
        for (KitchenColumn *column : columns_) column->tick();
}

void KitchenOrdersScreen::refresh() {
    const std::optional<StaffMember> &member = watcher_->watch(currentKitchenStaffProvider);
    if (!member) {
        // leaving_ makes sure that repeated refreshes without a member queue the exit once.
        // leave() waits for the event loop because it navigates away, which could take this screen
        // down in the middle of its own refresh.
        if (!leaving_) {
            leaving_ = true;
            QTimer::singleShot(0, this, [this] { leave(); });
        }
        return;
    }
    const state::AsyncValue<Orders> &orders = watcher_->watch(kitchenFilteredOrdersProvider);
    const std::optional<QString> &error = watcher_->watch(activeOrdersErrorProvider);
    const KitchenGate gate = watcher_->watch(kitchenDisplayGateProvider);
    const DateTime now = DateTime::now();

    const Orders *list = orders.valueOrNull();
    // Stands in while the provider has no value, so the board is then empty. It is static so that
    // `shown` can refer to it without copying a list.
    static const Orders none;
    const Orders &shown = list ? *list : none;
    // A new list object (or a new gate) recomputes the columns; the tick keeps them.
    if (!listSeen_ || lastListed_ != shown) {
        // The flag sends the first list through setOrders even when it equals the initial
        // lastListed_, as an empty list may.
        listSeen_ = true;
        lastListed_ = shown;
        board_.setOrders(shown, gate, now);
    } else {
        // Reached on an ordinary tick, where the call returns at once unless the gate has changed.
        board_.setGate(gate, now);
    }
    hiddenByAge_ = hiddenByAge(shown, gate, now);
    // With the gate off the stored cancellations are cleared, so none linger in the NEW column
    // when the gate opens again.
    if (gate.on) {
        const state::AsyncValue<Orders> &voids = watcher_->watch(kitchenRecentVoidsStreamProvider);
        latestVoids_ = recentVoids(voids.valueOrNull() ? *voids.valueOrNull() : none, gate, now);
    } else {
        latestVoids_.clear();
    }

    // Counts every order on the board, including those out for delivery that stand in no column.
    // The cancelled cards shown under NEW are not part of it.
    activeCount_->setText(QStringLiteral("%1 active").arg(board_.columns().board.size()));
    const KitchenScope scope = member->kitchenScope;
    // Any scope other than `all` and `dining` gets the parcel icon, text and colour. They are
    // written for `all` as well, but the pill is hidden then.
    const bool dining = scope == KitchenScope::dining;
    scopePill_->setVisible(scope != KitchenScope::all);
    scopeIcon_->setText(Icon::glyph(dining ? Icon::restaurant : Icon::inventory));
    scopeText_->setText(dining ? QStringLiteral("DINING ONLY") : QStringLiteral("PARCEL ONLY"));
    setStyleIfChanged(scopePill_,
                      QStringLiteral("QFrame#scopePill{background:%1;border-radius:10px;}")
                          .arg(kitchenCss(dining ? AppColors::kitchenDining() : AppColors::kitchenOrange())));
    const PrinterState &printer = watcher_->watch(printerServiceProvider);
    const bool printerOn = printer.status == PrinterConnectionStatus::connected;
    printerButton_->setToolTip(printerTooltip(printer));
    // Set ahead of styleIconButton, which draws the icon from this property.
    printerButton_->setProperty("glyph", int(printerOn ? Icon::print : Icon::printDisabled));
    styleIconButton(printerButton_, printerOn);
    // Fullscreen keeps the pill hidden even while the orders report an error; toggleFullscreen
    // refreshes so that it reappears on the way out.
    reconnecting_->setVisible(!fullscreen_ && error.has_value());

    renderBoard();
    renderFooter();
    // Several refreshes in one turn of the event loop share a single afterFrame, so the arrivals
    // they bring give one chime together.
    if (!afterFramePending_) {
        afterFramePending_ = true;
        QTimer::singleShot(0, this, [this] { afterFrame(); });
    }
}

void KitchenOrdersScreen::afterFrame() {
    // Cleared first, so that a refresh from here on can queue the next run.
    afterFramePending_ = false;
    // update has to run whether or not the sound is on, because it also counts completed orders
    // and collects cook times. Those figures reach the footer with the next refresh, at the latest
    // on the next tick.
    if (!board_.update(DateTime::now())) return;
    if (soundOn_) {
        winChime();
        // The log says when the kitchen was called, so a missed or doubled alert can be traced.
        logLine(QStringLiteral("[Kitchen] chime: new orders on the board"));
    }
    flashColumn();
}

void KitchenOrdersScreen::flashColumn() {
    flashing_ = true;
    columns_[0]->setHighlighted(true);
    // A further arrival cancels the pending end and starts the time anew: one that comes 1 second
    // into a flash keeps the column lit for 2.8 seconds in all.
    Clock::instance().cancel(flashTimer_);
    const QPointer<KitchenOrdersScreen> self(this);
    flashTimer_ = Clock::instance().schedule(kFlashMs, [self] {
        if (!self) return;
        self->flashing_ = false;
        self->columns_[0]->setHighlighted(false);
    });
}

void KitchenOrdersScreen::renderBoard() {
    const KitchenGate &gate = board_.gate();
    switch (viewMode_) {
        case ViewMode::board:
            // The gate only switches off the board view; the summary and the menu can still be
            // opened while the display is off.
            body_->setCurrentIndex(gate.on ? 0 : 1);
            break;
        case ViewMode::summary:
        case ViewMode::menu:
            body_->setCurrentIndex(2);
            break;
    }
    const KitchenColumns &c = board_.columns();
    // Recent cancellations stand ahead of the new orders in the first column. They are added here
    // and never enter board_'s columns, so they set off no chime and count neither as pending nor
    // as completed.
    Orders fresh = latestVoids_;
    fresh.insert(fresh.end(), c.fresh.begin(), c.fresh.end());
    columns_[0]->setOrders(fresh);
    columns_[1]->setOrders(c.cooking);
    columns_[2]->setOrders(c.ready);
    // The summary is built the first time it is chosen, which spares the work on a display that
    // only shows the board.
    if (viewMode_ == ViewMode::summary) {
        if (!summary_) {
            summary_ = new KitchenSummaryView(summaryHost_);
            summaryHost_->layout()->addWidget(summary_);
        }
        summary_->show();
    }
    // Once built, the summary gets its orders on every refresh, hidden or not, so it is current
    // the moment it is shown again.
    if (summary_) static_cast<KitchenSummaryView *>(summary_.data())->setOrders(c.board);
}

void KitchenOrdersScreen::renderFooter() {
    // The figures belong to the orders, so the menu view goes without them; they are still written
    // and are right when the footer returns.
    footer_->setVisible(viewMode_ != ViewMode::menu);
    footerValues_[0]->setText(QString::number(pendingItems(board_.columns().board)));
    footerValues_[1]->setText(QString::number(board_.completedCount()));
    const std::optional<int64_t> average = board_.averageCookSeconds();
    // The dash stands until a first cook time has been measured.
    footerValues_[2]->setText(average ? formatDuration(*average) : QStringLiteral("—"));
    footerValues_[3]->setText(QString::number(hiddenByAge_));
    hiddenStat_->setVisible(hiddenByAge_ > 0);
    hiddenRule_->setVisible(hiddenByAge_ > 0);  // the stat and its rule together
}

void KitchenOrdersScreen::setViewMode(ViewMode mode) {
    viewMode_ = mode;
    // The summary stays built and follows the board; the menu view starts afresh each time.
    if (summary_) summary_->setVisible(mode == ViewMode::summary);
    // Deletion waits for the event loop, so the view is not destroyed inside the click that led
    // here.
    if (menu_ && mode != ViewMode::menu) menu_->deleteLater();
    // Pressing Menu while the menu is open does not build it again, so what was typed there is not
    // thrown away.
    if (mode == ViewMode::menu && !menu_) {
        // A new menu view starts from an empty search and every category.
        menu_ = new KitchenMenuView(watcher_->container(), summaryHost_);
        summaryHost_->layout()->addWidget(menu_);
    }
    styleViewToggle();
    // The page of the stack and the footer follow viewMode_ only through refresh, so it must be
    // called after the mode is set.
    refresh();
}

void KitchenOrdersScreen::styleViewToggle() {
    // Buttons are matched by the "mode" property given in buildTopBar. tablet_ must already fit
    // the width, which is why layoutTopBar sets it before calling this.
    for (auto *button : viewToggle_->findChildren<QPushButton *>())
        styleViewButton(button, button->property("mode").toInt() == int(viewMode_), !tablet_);
}

// Creates the controls and connects them but leaves topBar_ without a layout. layoutTopBar
// arranges the same widgets for the width, so a change of size never has to make them again.
void KitchenOrdersScreen::buildTopBar() {
    topBar_ = new QWidget(this);
    backButton_ = iconButton(names::back, Icon::arrowBack, QStringLiteral("Back"), topBar_);
    styleIconButton(backButton_, false);
    connect(backButton_, &QToolButton::clicked, this, [this] { leave(); });

    titleBlock_ = new QWidget(topBar_);
    auto *titleRow = new QHBoxLayout(titleBlock_);
    titleRow->setContentsMargins(0, 0, 0, 0);
    auto *badge = new QLabel(Icon::glyph(Icon::restaurant), titleBlock_);
    badge->setFont(Icon::font(22));
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("QLabel{%1 background:%2;color:%3;border-radius:12px;}")
                             .arg(Icon::css(22), kitchenCss(AppColors::neonGreen()), kitchenCss(AppColors::kitchenText())));
    titleRow->addWidget(badge);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(0);
    // Held as a member because layoutTopBar moves the scope pill to the first row on a phone and
    // back into this line on a wider screen.
    auto *live = liveRow_ = new QHBoxLayout;
    live->setSpacing(6);
    live->addWidget(Icon::label(Icon::vegMark, AppColors::neonGreen(), 10, titleBlock_));
    live->addWidget(
        kitchenLabel(QStringLiteral("KITCHEN · LIVE"), 11, true, titleBlock_, AppColors::neonGreen(), true));
    activeCount_ = kitchenLabel(QStringLiteral("0 active"), 11, false, titleBlock_, kitchenDim());
    live->addWidget(activeCount_);
    scopePill_ = new QFrame(titleBlock_);
    scopePill_->setObjectName(QStringLiteral("scopePill"));
    auto *pill = new QHBoxLayout(scopePill_);
    pill->setContentsMargins(8, 2, 8, 2);
    pill->setSpacing(4);
    scopeIcon_ = Icon::label(Icon::restaurant, AppColors::kitchenText(), 12, scopePill_);
    pill->addWidget(scopeIcon_);
    scopeText_ = kitchenLabel(QString(), 10, true, scopePill_, AppColors::kitchenText());
    pill->addWidget(scopeText_);
    // Hidden until refresh knows the member's scope.
    scopePill_->hide();
    live->addWidget(scopePill_);
    live->addStretch(1);
    lines->addLayout(live);
    // One line cut with an ellipsis when a phone leaves it little room.
    auto *title = kitchenLabel(QStringLiteral("Kitchen Display"), 20, true, titleBlock_, AppColors::kitchenText(), true);
    lines->addWidget(title);
    titleRow->addLayout(lines, 1);

    viewToggle_ = new QFrame(topBar_);
    viewToggle_->setObjectName(QStringLiteral("viewToggle"));
    viewToggle_->setStyleSheet(QStringLiteral("QFrame#viewToggle{background:%1;border-radius:12px;}")
                                   .arg(kitchenTint(AppColors::kitchenText(), 0.05)));
    auto *toggle = new QHBoxLayout(viewToggle_);
    toggle->setContentsMargins(4, 4, 4, 4);
    toggle->setSpacing(2);
    const struct {
        QString name, label;
        Icon::Name icon;
        ViewMode mode;
    } views[] = {{names::viewBoard, QStringLiteral("Board"), Icon::receiptLong, ViewMode::board},
                 {names::viewSummary, QStringLiteral("Summary"), Icon::listNumbered, ViewMode::summary},
                 {names::viewMenu, QStringLiteral("Menu"), Icon::menu, ViewMode::menu}};
    for (const auto &v : views) {
        auto *button = new QPushButton(v.label, viewToggle_);
        button->setObjectName(v.name);
        button->setProperty("mode", int(v.mode));
        button->setProperty("glyph", int(v.icon));
        button->setIconSize(QSize(18, 18));
        button->setCursor(Qt::PointingHandCursor);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The mode is copied into the lambda, since `v` refers to a local array that is gone by
        // the time of a click.
        connect(button, &QPushButton::clicked, this, [this, mode = v.mode] { setViewMode(mode); });
        toggle->addWidget(button, 1);
    }

    controls_ = new QWidget(topBar_);
    controls_->setStyleSheet(QStringLiteral("background:transparent;"));
    auto *row = new QHBoxLayout(controls_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    soundButton_ = iconButton(names::sound, Icon::volumeUp, QStringLiteral("Sound on"), controls_);
    styleIconButton(soundButton_, true);
    connect(soundButton_, &QToolButton::clicked, this, [this] {
        // Only the chime obeys this switch; afterFrame flashes the column with the sound off as
        // well. The choice is kept in this screen alone.
        soundOn_ = !soundOn_;
        soundButton_->setProperty("glyph", int(soundOn_ ? Icon::volumeUp : Icon::volumeOff));
        soundButton_->setToolTip(soundOn_ ? QStringLiteral("Sound on") : QStringLiteral("Sound off"));
        styleIconButton(soundButton_, soundOn_);
    });
    printerButton_ =
        iconButton(names::printer, Icon::printDisabled, QStringLiteral("Printer not connected"), controls_);
    connect(printerButton_, &QToolButton::clicked, this,
            [this] { KitchenPrinterSheet::show(this, watcher_->container()); });
    stockButton_ = iconButton(names::requestStock, Icon::inventory, QStringLiteral("Request stock"), controls_);
    styleIconButton(stockButton_, false);
    const KitchenHooks &hooks = watcher_->read(kitchenHooksProvider);
    // The hook is looked up at each click and not kept from now, so one that was replaced in the
    // meantime is used. Without a hook the click does nothing.
    connect(stockButton_, &QToolButton::clicked, this, [this] {
        if (const auto &hook = watcher_->read(kitchenHooksProvider).requestStock) hook(this);
    });
    refreshButton_ = iconButton(names::refresh, Icon::refresh, QStringLiteral("Refresh orders"), controls_);
    styleIconButton(refreshButton_, false);
    // Because the next update only records ids, orders that have left by then are not counted as
    // completed and give no cook time.
    connect(refreshButton_, &QToolButton::clicked, this, [this] {
        // The update after this rebuild only records what is on the board.
        board_.reseed();
        watcher_->container().invalidate(activeOrdersStreamProvider);
        refresh();
    });
    logoutButton_ = iconButton(names::logout, Icon::logout, QStringLiteral("Logout"), controls_);
    styleIconButton(logoutButton_, false, AppColors::kitchenLogout());
    connect(logoutButton_, &QToolButton::clicked, this, [this] { confirmLogout(); });
    fullscreenButton_ = iconButton(names::fullscreen, Icon::fullscreen, QStringLiteral("Fullscreen"), controls_);
    styleIconButton(fullscreenButton_, false);
    connect(fullscreenButton_, &QToolButton::clicked, this, [this] { toggleFullscreen(); });
    moreButton_ = iconButton(names::more, Icon::moreVert, QStringLiteral("More"), controls_);
    styleIconButton(moreButton_, false);
    connect(moreButton_, &QToolButton::clicked, this, [this] { openMore(); });
    // Every control goes into this row, whatever the width. layoutTopBar hides those a phone has
    // no room for, and openMore offers them there.
    for (QToolButton *b : {soundButton_, printerButton_, stockButton_, refreshButton_, logoutButton_}) row->addWidget(b);
    // Asked once, while the bar is built, unlike the stock hook. Later code has to test
    // helpButton_ before using it.
    if (hooks.helpButton) {
        helpButton_ = hooks.helpButton(controls_);
        row->addWidget(helpButton_);
    }
    row->addWidget(fullscreenButton_);
    row->addWidget(moreButton_);

    page_->addWidget(topBar_);
}

// Lists the controls that a phone's bar leaves out. Stock, refresh and help click the bar's own
// buttons, so both ways run the same code; click() works on a hidden button as long as it is
// enabled.
void KitchenOrdersScreen::openMore() {
    const PrinterState &printer = watcher_->read(printerServiceProvider);
    const bool printerOn = printer.status == PrinterConnectionStatus::connected;
    const QColor text = AppColors::kitchenText();
    std::vector<KitchenMoreEntry> entries{{names::morePrinter, printerOn ? Icon::print : Icon::printDisabled,
                                           printerTooltip(printer), printerOn ? AppColors::neonGreen() : text,
                                           [this] { KitchenPrinterSheet::show(this, watcher_->container()); }}};
    if (watcher_->read(kitchenHooksProvider).requestStock)
        entries.push_back({names::moreStock, Icon::inventory, QStringLiteral("Request stock"), text,
                           [this] { stockButton_->click(); }});
    entries.push_back({names::moreRefresh, Icon::refresh, QStringLiteral("Refresh orders"), text,
                       [this] { refreshButton_->click(); }});
    // Help only where the screen has a video: the button says so through its "hasVideo".
    auto *help = qobject_cast<QAbstractButton *>(helpButton_);
    // The cast gives null when there is no help widget and also when it is not a button; in both
    // cases the entry is left out.
    if (help && help->property("hasVideo").toBool())
        entries.push_back({names::moreHelp, Icon::help, QStringLiteral("Help"), text, [help] { help->click(); }});
    entries.push_back({names::moreLogout, Icon::logout, QStringLiteral("Logout"), AppColors::kitchenLogout(),
                       [this] { confirmLogout(); }});
    openKitchenMoreSheet(this, entries);
}

void KitchenOrdersScreen::layoutTopBar() {
    // A widget takes no second layout while it has one, so the old one must go first. Deleting it
    // also deletes the rows nested in it but not the widgets, which belong to their parent
    // widgets.
    delete topBar_->layout();
    // 768 pixels already count as a tablet and 767 as a phone. A width of zero is treated as wide,
    // here and for the columns below.
    tablet_ = width() <= 0 || width() >= 768;
    if (tablet_) {
        auto *row = new QHBoxLayout(topBar_);
        row->setContentsMargins(16, 0, 16, 0);
        row->setSpacing(8);
        row->addWidget(backButton_);
        row->addWidget(titleBlock_, 1);
        // Ignored lets the title shrink below its preferred width, so the switch and the controls
        // keep theirs.
        titleBlock_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        liveRow_->insertWidget(liveRow_->count() - 1, scopePill_);
        row->addWidget(viewToggle_);
        row->addWidget(controls_);
        // Here the switch stays at its preferred width and the title takes the spare room; on a
        // phone it is the switch that expands to fill its row.
        viewToggle_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    } else {
        auto *rows = new QVBoxLayout(topBar_);
        rows->setContentsMargins(10, 0, 10, 0);
        rows->setSpacing(10);
        auto *first = new QHBoxLayout;
        first->addWidget(backButton_);
        first->addWidget(titleBlock_, 1);
        // The title gives way on narrow phones; the scope pill ends the row.
        titleBlock_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        first->addWidget(scopePill_);
        rows->addLayout(first);
        // The views share the second row with the sound and the overflow of the other controls.
        auto *second = new QHBoxLayout;
        second->setSpacing(8);
        second->addWidget(viewToggle_, 1);
        second->addWidget(controls_);
        viewToggle_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        rows->addLayout(second);
    }
    // On a phone only the sound stays in the bar; the rest waits behind "More".
    for (QWidget *w : std::initializer_list<QWidget *>{printerButton_, refreshButton_, logoutButton_})
        w->setVisible(tablet_);
    // The help button shows itself only while there is a video; the bar only says whether it has room.
    if (helpButton_) helpButton_->setProperty("shownInBar", tablet_);
    // Needs both the room and a hook, and is judged anew with each layout.
    stockButton_->setVisible(tablet_ && bool(watcher_->read(kitchenHooksProvider).requestStock));
    moreButton_->setVisible(!tablet_);
    fullscreenButton_->setVisible(tablet_);
    styleViewToggle();
    // Board: columns side by side from 900 pixels; below, one list with a section per column.
    const bool wide = width() <= 0 || width() >= 900;
    const int margin = width() >= 1024 ? 24 : 20;
    columnsLayout_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    columnsLayout_->setContentsMargins(margin, 4, margin, 4);
    // Side by side, the three columns share the width equally. Stacked, each keeps its own height
    // and the stretch at index 3 takes the space left below them.
    for (int i = 0; i < 3; ++i) columnsLayout_->setStretch(i, wide ? 1 : 0);
    columnsLayout_->setStretch(3, wide ? 0 : 1);
    for (KitchenColumn *column : columns_) column->setSection(!wide);
    for (QWidget *w : std::initializer_list<QWidget *>{backButton_, titleBlock_, viewToggle_, controls_}) w->show();
    // Comes after the loop, which shows the back button along with the others, so that it stays
    // hidden in fullscreen.
    backButton_->setVisible(!fullscreen_);
}

void KitchenOrdersScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The two background layers stand in no layout, so they are sized by hand. Each is sent to the
    // bottom in turn, which leaves the grid beneath the orbs.
    for (QWidget *layer : {orbs_, grid_}) {
        layer->setGeometry(rect());
        layer->lower();
    }
    // One bit for each width at which the arrangement changes: 700 gives 0, 800 gives 1, 950 gives
    // 3 and 1100 gives 7. The bar is laid out again only when this number changes, not on every
    // pixel of a drag. A limit changed in layoutTopBar must be changed here too.
    const int shape = (width() >= 768 ? 1 : 0) | (width() >= 900 ? 2 : 0) | (width() >= 1024 ? 4 : 0);
    if (shape == layoutShape_) return;
    layoutShape_ = shape;
    layoutTopBar();
}

void KitchenOrdersScreen::toggleFullscreen() {
    fullscreen_ = !fullscreen_;
    fullscreenButton_->setProperty("glyph", int(fullscreen_ ? Icon::fullscreenExit : Icon::fullscreen));
    fullscreenButton_->setToolTip(fullscreen_ ? QStringLiteral("Exit fullscreen") : QStringLiteral("Fullscreen"));
    styleIconButton(fullscreenButton_, fullscreen_);
    backButton_->setVisible(!fullscreen_);
    orbs_->setVisible(!fullscreen_);
    grid_->setVisible(!fullscreen_);
    // A screen that is its own window is left as it is; only a window around it changes state.
    if (QWidget *w = window(); w && w != this) fullscreen_ ? w->showFullScreen() : w->showNormal();
    refresh();
}

// The answer is awaited through widgets::bound, so if the screen goes while the question is open,
// the task ends there and leave() is not called on a deleted screen.
void KitchenOrdersScreen::confirmLogout() {
    widgets::start(this, QStringLiteral("Kitchen"), [this]() -> QCoro::Task<> {
        ConfirmText text;
        text.title = QStringLiteral("Logout from Kitchen?");
        text.message = QStringLiteral("You'll need to enter the kitchen mobile + PIN again to come back in.");
        text.confirmLabel = QStringLiteral("Logout");
        text.cancelLabel = QStringLiteral("Cancel");
        DialogRoute *dialog = openConfirmDialog(this, text);
        // The title stands beside an orange logout icon in a round badge.
        QLabel *title = dialog->titleLabel();
        // The title is moved only if it stands in a vertical layout; otherwise the dialog keeps
        // its own look and still works.
        if (auto *column = qobject_cast<QVBoxLayout *>(title->parentWidget()->layout())) {
            // The position is taken before the title is removed, so the new row lands where the
            // title was.
            const int at = column->indexOf(title);
            column->removeWidget(title);
            auto *row = new QHBoxLayout;
            row->setSpacing(12);
            auto *badge = new QLabel(Icon::glyph(Icon::logout), title->parentWidget());
            badge->setFont(Icon::font(22));
            // With the radius of 20 set below, a square of 40 becomes a circle.
            badge->setFixedSize(40, 40);
            badge->setAlignment(Qt::AlignCenter);
            badge->setStyleSheet(QStringLiteral("QLabel{%1 color:%2;background:%3;border-radius:20px;}")
                                     .arg(Icon::css(22), kitchenCss(AppColors::kitchenOrange()),
                                          kitchenTint(AppColors::kitchenOrange(), 0.16)));
            row->addWidget(badge);
            row->addWidget(title, 1);
            column->insertLayout(at, row);
        }
        // The button is found by its object name; if that name changes, it just keeps its usual
        // colour.
        if (auto *logout = dialog->findChild<AppButton *>(QStringLiteral("confirmDialog.confirm")))
            logout->setColor(AppColors::kitchenOrange());
        const QVariant answer = co_await widgets::bound(this, resultOf(dialog));
        // An empty QVariant reads as false, so only an answer that converts to true logs out.
        if (answer.toBool()) leave();
    });
}

// The way out for the back button, the logout and a missing member alike. Going back therefore
// signs the member out too, only without the question.
void KitchenOrdersScreen::leave() {
    // Set before the member is cleared, because a refresh that finds no member would otherwise
    // queue a second exit.
    leaving_ = true;
    if (watcher_->read(currentKitchenStaffProvider))
        watcher_->notifier(currentKitchenStaffProvider).setState(std::nullopt);
    Navigator *navigator = nullptr;
    // Takes the nearest Navigator above this screen, then the root one; with neither, the member
    // is signed out but the page does not change.
    for (QWidget *w = parentWidget(); w && !navigator; w = w->parentWidget()) navigator = qobject_cast<Navigator *>(w);
    if (!navigator) navigator = rootNavigator();
    if (navigator) navigator->go(QStringLiteral("/login"));
}

}  // namespace features::kitchen
