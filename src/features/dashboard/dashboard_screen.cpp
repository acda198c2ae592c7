/*
 * Draws the dashboard page and turns taps into provider changes, navigation or dialogs. build
 * makes the lasting widgets once; later changes of data come through refresh, which the watcher
 * calls and which hands the watched values to the refresh methods of each section. The day buttons
 * and "Load more" only write a provider and leave the redraw to that same path. Cards are reused
 * by label and bill rows by bill id, so a small change does not rebuild the page. Sheets, dialogs
 * and cloud work run as coroutines tied to this widget, and the start-up checks wait until after a
 * refresh.
 */
#include "features/dashboard/dashboard_screen.h"

#include "core/router/navigator.h"
#include "core/router/screen_builders.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/log.h"
#include "core/widgets/app_card.h"
#include "core/widgets/chips.h"
#include "core/widgets/device_clock_warning.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/price_text.h"
#include "core/widgets/pull_to_refresh.h"
#include "core/widgets/scroll_page.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/auth/auth_providers.h"
#include "features/businesses/business_switcher_sheet.h"
#include "features/businesses/setup_checklist.h"
#include "features/dashboard/bill_row_widget.h"
#include "features/dashboard/bill_view_sheet.h"
#include "features/dashboard/bill_void_flow.h"
#include "features/dashboard/dashboard_model.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/dashboard/dashboard_services.h"
#include "features/dashboard/dashboard_widgets.h"
#include "features/dashboard/date_picker_dialog.h"
#include "features/dashboard/object_names.h"
#include "features/help/demo_help_button.h"
#include "features/local_data/bill_freshness_line.h"
#include "features/local_data/bill_freshness_notifier.h"
#include "features/settings/region_provider.h"
#include "features/settings/settings_notifier.h"
#include "features/whatsapp/whatsapp_bill_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace features::dashboard {

namespace {

// The day's figures stand side by side in a column wider than a page's.
constexpr int kMaxWidth = 960;
// Below this width of the screen, resizeEvent puts the tax figure under the sales figure instead
// of beside it.
constexpr int kStackBelow = 600;

QPushButton *barButton(const QString &text, const QString &objectName, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel *heading(const QString &text, QWidget *parent) {
    QLabel *label = styledLabel(text, AppTypography::headingSmall(), parent);
    label->setContentsMargins(2, 8, 0, 0);
    return label;
}

// The owner is the session whose role is "admin"; with no session nobody is the owner.
bool ownerOf(const std::optional<AuthSession> &session) {
    return session && session->role == QLatin1String("admin");
}

}  // namespace


DashboardScreen::DashboardScreen(state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent),
      watcher_(new state::ProviderWatcher(
          this, [this] { refresh(); }, container)) {
    setObjectName(names::screen);
    // Must come before the first rebuild, because refresh writes into the widgets made here.
    build();
    watcher_->rebuild();
}

DashboardScreen::~DashboardScreen() = default;

// The order of the calls is the order of the sections on the page. Tiles and cards are not made
// here: their empty layouts are filled by the first refresh.
void DashboardScreen::build() {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(topBar());

    // The body: one scrolling column that can be pulled down.
    auto *scroll = new ScrollPage(nullptr, kMaxWidth);
    scroll->setPageMargins(QMargins(16, 4, 16, 24));
    QWidget *bodyWidget = scroll->columnWidget();
    QVBoxLayout *body = scroll->column();
    column->addWidget(pullToRefresh(scroll), 1);

    // 1. The set-up checklist decides by itself whether it shows.
    body->addWidget(new features::businesses::SetupChecklist(watcher_->container(), rootNavigator(), bodyWidget));
    // 2. The sales card.
    body->addWidget(salesFigures(bodyWidget));
    // 3. The quick tiles, three to a row.
    tiles_ = new QGridLayout;
    tiles_->setSpacing(12);
    // Equal stretch keeps the three columns the same width, also where the last row has only one
    // or two tiles.
    for (int c = 0; c < 3; ++c) tiles_->setColumnStretch(c, 1);
    body->addLayout(tiles_);
    // 4. The order types, two by two.
    orderTypes_ = new QGridLayout;
    orderTypes_->setSpacing(12);
    body->addLayout(orderTypes_);
    // 5. The payments.
    addPayments(body, bodyWidget);
    // 6, 7. The recent bills.
    addRecentBills(body, bodyWidget);
    // 8. The voided bills.
    body->addWidget(voidedSection(bodyWidget));
    // Takes up the spare height, so the sections stay at the top when the page is short.
    body->addStretch(1);
}

QHBoxLayout *DashboardScreen::topBar() {
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(16, 10, 12, 6);
    title_ = barButton(QString(), names::title, this);
    title_->setStyleSheet(QStringLiteral("text-align: left; border: none;"));
    title_->setFont(AppTypography::headingMedium().font());
    // The name's length must not set the window's least width, so the button ignores its own width
    // hint and elideTitle cuts the text to the room it gets.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The owner's business switcher opens from the title: a drop-down mark follows the name.
    caret_ = Icon::label(Icon::arrowDropDown, AppColors::textSecondary(), kCaretSide, title_);
    caret_->setObjectName(names::titleCaret);
    // A click on the mark passes through to the title button beneath it.
    caret_->setAttribute(Qt::WA_TransparentForMouseEvents);
    caret_->hide();
    connect(title_, &QPushButton::clicked, this, [this] {
        // The role is read at the moment of the tap, so a session that changed since the button
        // was made counts. For staff the tap does nothing.
        if (!ownerOf(watcher_->read(authProvider))) return;
        widgets::start(this, QStringLiteral("Dashboard"), [this]() -> QCoro::Task<> {
            auto showing = features::businesses::BusinessSwitcherSheet::show(this, watcher_->container());
            co_await widgets::bound(this, std::move(showing));
        });
    });
    bar->addWidget(title_, 1);
    bar->addWidget(new help::DemoHelpButton(QStringLiteral("dashboard"), watcher_->container()));
    prev_ = barButton(QString(), names::prevDay, this);
    chip_ = barButton(QString(), names::dateChip, this);
    next_ = barButton(QString(), names::nextDay, this);
    today_ = barButton(QStringLiteral("Today"), names::today, this);
    prev_->setIcon(Icon::icon(Icon::chevronLeft, AppColors::textPrimary(), 28));
    prev_->setToolTip(QStringLiteral("Day before"));
    next_->setIcon(Icon::icon(Icon::chevronRight, AppColors::textPrimary(), 28));
    next_->setToolTip(QStringLiteral("Day after"));
    for (QPushButton *b : {prev_, next_}) {
        b->setIconSize(QSize(28, 28));
        b->setFixedSize(44, 44);
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 0; border: none; }"));
    }
    chip_->setIcon(Icon::icon(Icon::calendar, AppColors::textSecondary(), 18));
    chip_->setIconSize(QSize(18, 18));
    chip_->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 22px; padding: 4px 14px; min-height: 34px; }")
            .arg(cssColor(AppColors::surfaceBorder())));
    today_->setStyleSheet(QStringLiteral("color: %1; min-height: 44px;").arg(cssColor(AppColors::neonGreen())));
    title_->setMinimumHeight(44);
    // Only the provider is written; the watcher then runs refresh, which sets the chip, the
    // buttons and the figures.
    auto setDay = [this](DateTime day) { watcher_->notifier(selectedDateProvider).setState(day); };
    connect(prev_, &QPushButton::clicked, this,
            [this, setDay] { setDay(previousDay(watcher_->read(selectedDateProvider))); });
    connect(next_, &QPushButton::clicked, this, [this, setDay] {
        const DateTime chosen = watcher_->read(selectedDateProvider);
        // The day is checked again with the present time, because the button's enabled state dates
        // from the last refresh and midnight may have passed since.
        if (dayBarOf(chosen, DateTime::now()).nextEnabled) setDay(nextDay(chosen));
    });
    connect(today_, &QPushButton::clicked, this, [setDay] { setDay(DateTime::now()); });
    connect(chip_, &QPushButton::clicked, this, [this] { pickDay(); });
    for (QPushButton *b : {prev_, chip_, next_, today_}) bar->addWidget(b);
    return bar;
}

PullToRefresh *DashboardScreen::pullToRefresh(QScrollArea *scroll) {
    pull_ = new PullToRefresh(scroll, this);
    pull_->setObjectName(names::refresh);
    pull_->watch(scroll);
    pull_->setOnRefresh([this]() -> QCoro::Task<> {
        // Held as a copy, so the services stay at hand while the sync is awaited.
        const DashboardServices services = watcher_->read(dashboardServicesProvider);
        auto syncing = services.syncFromCloud();
        try {
            // A failed pull ends quietly (the gateway logged it): the figures come from the box.
            static_cast<void>(co_await widgets::bound(this, std::move(syncing)));
        } catch (const widgets::WidgetGone &) {
            // Passed on so that the lines after the try block, which use watcher_, do not run once
            // the screen is gone.
            throw;
        } catch (const std::exception &e) {
            // The figures come from the box all the same.
            logLine(QStringLiteral("[Dashboard] pull to refresh: %1").arg(QString::fromUtf8(e.what())));
        }
        // Reached after a failed sync as well. Without the invalidation the provider would keep
        // the figures it computed before the bills came in.
        watcher_->container().invalidate(dashboardDataProvider);
        watcher_->container().invalidate(voidedBillsProvider);
        watcher_->notifier(settingsProvider).reload();
    });
    return pull_;
}

QWidget *DashboardScreen::salesFigures(QWidget *bodyWidget) {
    auto *salesCard = new GlowCard(bodyWidget);
    // Relies on the card having a vertical box as its layout; a card with another kind of layout
    // would make this cast invalid.
    auto *sales = static_cast<QVBoxLayout *>(salesCard->layout());
    auto *figures = new QBoxLayout(QBoxLayout::LeftToRight);
    // Kept as a member because resizeEvent turns its direction.
    salesFigures_ = figures;
    auto *left = new QVBoxLayout;
    QLabel *salesHeading = styledLabel(QStringLiteral("TODAY'S TOTAL SALES"), AppTypography::label(), salesCard);
    salesHeading->setProperty("tone", QStringLiteral("muted"));
    left->addWidget(salesHeading);
    // The zero here and for the tax stands only until refreshSales puts in the day's amounts.
    sales_ = new PriceText(0, AppTypography::priceLarge(), salesCard);
    sales_->setObjectName(names::salesTotal);
    left->addWidget(sales_);
    figures->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    taxHeading_ = styledLabel(QString(), AppTypography::label(), salesCard);
    taxHeading_->setProperty("tone", QStringLiteral("muted"));
    taxHeading_->setAlignment(Qt::AlignRight);
    right->addWidget(taxHeading_);
    tax_ = new PriceText(0, AppTypography::priceMedium(), salesCard);
    tax_->setObjectName(names::taxTotal);
    tax_->setAlignment(Qt::AlignRight);
    right->addWidget(tax_);
    figures->addLayout(right);
    sales->addLayout(figures);
    auto *counts = new QHBoxLayout;
    orders_ = styledLabel(QString(), AppTypography::bodyMedium(), salesCard);
    orders_->setObjectName(names::orders);
    discounts_ = styledLabel(QString(), AppTypography::bodyMedium(), salesCard);
    discounts_->setObjectName(names::discounts);
    setTextColour(discounts_, AppColors::warning());
    counts->addWidget(orders_, 1);
    counts->addWidget(discounts_);
    sales->addLayout(counts);
    sales->addWidget(new DeviceClockWarning(salesCard));
    sales->addWidget(new features::local_data::BillFreshnessLine(watcher_->container(), salesCard));
    return salesCard;
}

void DashboardScreen::addPayments(QVBoxLayout *body, QWidget *bodyWidget) {
    body->addWidget(heading(QStringLiteral("Payment Breakdown"), bodyWidget));
    // One row of cards that scrolls sideways where the window is narrow.
    paymentScroll_ = new QScrollArea(bodyWidget);
    paymentScroll_->setObjectName(names::payments);
    paymentScroll_->setFrameShape(QFrame::NoFrame);
    // Lets the strip widen to fill the view; when the cards need more than that, the strip keeps
    // their least width and the area scrolls.
    paymentScroll_->setWidgetResizable(true);
    paymentScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An ignored width keeps a long row of cards from widening the page. The fixed height is set
    // in refreshPayments, once there are cards to measure.
    paymentScroll_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *strip = new PlainBox(paymentScroll_);
    payments_ = new QHBoxLayout(strip);
    payments_->setContentsMargins(0, 0, 0, 0);
    payments_->setSpacing(10);
    paymentScroll_->setWidget(strip);
    body->addWidget(paymentScroll_);
}

void DashboardScreen::addRecentBills(QVBoxLayout *body, QWidget *bodyWidget) {
    body->addWidget(heading(QStringLiteral("Recent Bills"), bodyWidget));
    auto *billsCard = new AppCard(bodyWidget, 8);
    billsCard_ = billsCard;
    billRows_ = static_cast<QVBoxLayout *>(billsCard->layout());
    billRows_->setSpacing(0);
    noBills_ = styledLabel(QStringLiteral("No bills yet"), AppTypography::bodyMedium(), billsCard_);
    noBills_->setObjectName(names::noBills);
    noBills_->setProperty("tone", QStringLiteral("muted"));
    noBills_->setAlignment(Qt::AlignCenter);
    noBills_->setContentsMargins(0, 16, 0, 16);
    noBills_->hide();
    // The "No bills yet" label stays in the layout for good, ahead of the bill rows, and is only
    // shown or hidden.
    billRows_->addWidget(noBills_);
    billRowsKept_ = std::make_unique<widgets::KeyedRows<QString, ListedBill>>(
        billRows_,
        [this](const ListedBill &listed) {
            // Copied because the row's menu callback is used long after the reference handed to
            // this function has ended.
            const Bill bill = listed.first;
            return new BillRowWidget(
                bill, listed.second, [this, bill](RowAction action) { openRowAction(int(action), bill); }, billsCard_);
        },
        nullptr, 1);
    body->addWidget(billsCard);
    loadMore_ = new QPushButton(bodyWidget);
    loadMore_->setObjectName(names::loadMore);
    loadMore_->setCursor(Qt::PointingHandCursor);
    connect(loadMore_, &QPushButton::clicked, this, [this] {
        auto &shown = watcher_->notifier(recentBillsShownProvider);
        // The count grows from 10 to 50 to 90. It may pass the number of bills, since
        // recentBillsOf cuts it to what there is.
        shown.setState(shown.state() + kLoadMoreStep);
    });
    body->addWidget(loadMore_);
    allShown_ = styledLabel(QString(), AppTypography::bodySmall(), bodyWidget);
    allShown_->setObjectName(names::allShown);
    allShown_->setProperty("tone", QStringLiteral("muted"));
    allShown_->setAlignment(Qt::AlignCenter);
    body->addWidget(allShown_);
}

QWidget *DashboardScreen::voidedSection(QWidget *bodyWidget) {
    voided_ = new QWidget(bodyWidget);
    voided_->setObjectName(names::voidedSection);
    auto *voidedColumn = new QVBoxLayout(voided_);
    voidedColumn->setContentsMargins(0, 0, 0, 0);
    auto *voidedHead = new QHBoxLayout;
    voidedHead->addWidget(heading(QStringLiteral("Voided Bills"), voided_));
    voidedCount_ = new Pill(QString(), QStringLiteral("error"), voided_);
    voidedHead->addWidget(voidedCount_, 0, Qt::AlignBottom);
    voidedHead->addStretch(1);
    voidedColumn->addLayout(voidedHead);
    auto *voidedCard = new AppCard(voided_, 8);
    voidedRows_ = static_cast<QVBoxLayout *>(voidedCard->layout());
    voidedRows_->setSpacing(0);
    // A voided bill's line is kept while it stays as it was; the rule between lines goes with it.
    voidedKept_ = std::make_unique<widgets::KeyedRows<QString, VoidedLine>>(voidedRows_, [this](const VoidedLine &line) {
        auto *box = new QWidget(voided_);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // The flag is false for the first line only, so no rule stands above it.
        if (line.second) column->addWidget(dividerLine(box));
        column->addWidget(voidedBillRow(line.first, box));
        return box;
    });
    voidedColumn->addWidget(voidedCard);
    return voided_;
}

// Runs once from the constructor, before the screen is visible, and again when a watched provider
// changes. The values are watched at the top, so these dependencies hold whichever branches are
// taken below.
void DashboardScreen::refresh() {
    const DashboardData data = watcher_->watch(dashboardDataProvider);
    const int64_t shown = watcher_->watch(recentBillsShownProvider);
    const DateTime chosen = watcher_->watch(selectedDateProvider);
    const Bills voided = watcher_->watch(voidedBillsProvider);
    const std::shared_ptr<RestaurantSettings> settings = watcher_->watch(settingsProvider);
    const bool isOwner = ownerOf(watcher_->watch(authProvider));

    refreshTopBar(chosen, isOwner, settings ? settings->restaurantName : QString());
    // The cards are made again only when the figures or the settings changed ("Load more" keeps them).
    if (!figuresShown_ || !(data == shownFigures_) || settings != shownSettings_) {
        refreshSales(data);
        refreshOrderTypes(data);
        refreshPayments(data);
        shownFigures_ = data;
        shownSettings_ = settings;
        // Needed for a first day without bills: its figures equal the default ones in
        // shownFigures_, and without the flag the sections would not be filled. Bills compare by
        // pointer, so bills loaded again as new objects count as a change.
        figuresShown_ = true;
    }
    refreshTiles(isOwner);
    refreshBills(data, shown, isOwner);
    refreshVoided(voided);
    // Several refreshes in one turn of the event loop queue a single afterFrame. The timer has
    // this widget as its context, so it does not fire after the screen is destroyed.
    if (!frameQueued_) {
        frameQueued_ = true;
        QTimer::singleShot(0, this, [this] { afterFrame(); });
    }
}

void DashboardScreen::refreshTopBar(const DateTime &chosen, bool isOwner, const QString &name) {
    fullTitle_ = dashboardTitle(name);
    // Set before elideTitle, which takes the mark's width from the room for the name.
    caret_->setVisible(isOwner);
    elideTitle();
    // The tooltip holds the full name, since the button may show a shortened one.
    title_->setToolTip(dashboardTitle(name));
    title_->setCursor(isOwner ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const DayBar day = dayBarOf(chosen, DateTime::now());
    chip_->setText(day.chipText);
    next_->setEnabled(day.nextEnabled);
    today_->setVisible(day.showToday);
}

void DashboardScreen::elideTitle() {
    // isVisibleTo asks whether the mark would show along with the title, so the answer is right
    // even before the window itself is on screen.
    const int caret = caret_->isVisibleTo(title_) ? kCaretSide : 0;
    // Eight pixels are kept free besides the mark: a button 300 wide without a mark leaves 292 for
    // the text.
    const int room = title_->width() - 8 - caret;
    // Before the first layout the button has no width yet; the full name waits for one.
    const QString shown = title_->width() > 48 ? title_->fontMetrics().elidedText(fullTitle_, Qt::ElideRight, room)
                                               : fullTitle_;
    title_->setText(shown);
    // The mark stands 6 pixels after the text, but never past the button's right edge, which
    // matters when the name fills the whole width.
    caret_->move(std::min(title_->fontMetrics().horizontalAdvance(shown) + 6, title_->width() - kCaretSide),
                 (title_->height() - kCaretSide) / 2);
}

void DashboardScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The name is cut anew for each width, always from fullTitle_, so a widened window brings back
    // letters that were dropped before.
    elideTitle();
    // On a phone the tax figure goes under the day's sales.
    const bool narrow = width() < kStackBelow;
    salesFigures_->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Stacked, both tax texts line up on the left under the sales figure; side by side, they hold
    // to the card's right edge.
    const Qt::Alignment side = narrow ? Qt::AlignLeft : Qt::AlignRight;
    taxHeading_->setAlignment(side);
    tax_->setAlignment(side);
}

void DashboardScreen::refreshSales(const DashboardData &data) {
    const SalesCard card = salesCardOf(data, *watcher_->watch(regionProvider));
    sales_->setAmount(data.totalSales);
    taxHeading_->setText(card.taxHeading);
    tax_->setAmount(data.taxTotal);
    orders_->setText(card.ordersText);
    discounts_->setText(card.discountText);
    // Hidden when empty, so that the row shows the order count alone.
    discounts_->setVisible(!card.discountText.isEmpty());
}

void DashboardScreen::refreshTiles(bool isOwner) {
    // A plain read is enough, because refresh has already watched the settings in the same run.
    const std::shared_ptr<RestaurantSettings> &settings = watcher_->read(settingsProvider);
    const std::vector<QuickTile> tiles = visibleQuickTiles(isOwner, settings ? *settings : RestaurantSettings{},
                                                           [](const QString &path) { return hasScreen(path); });
    QStringList paths;
    // Label and path together mark a tile: moving from points to stamps changes only the label,
    // and the tiles must still be made again.
    for (const QuickTile &tile : tiles) paths << tile.label + tile.path;
    // Unchanged tiles are left standing. The count guards against a layout that no longer holds
    // what the list says.
    if (paths == tilesShown_ && tiles_->count() == int(tiles.size())) return;
    tilesShown_ = paths;
    clearLayout(tiles_);
    for (size_t i = 0; i < tiles.size(); ++i) {
        // Copied for the click handler, because the tile list ends with this method.
        const QString path = tiles[i].path;
        QWidget *tile = quickActionTile(
            tiles[i],
            [path] {
                // The navigator is looked up at the tap, and the tap does nothing if there is
                // none.
                if (Navigator *navigator = rootNavigator()) navigator->push(path);
            },
            tiles_->parentWidget());
        // Places run left to right, then down: the fifth tile, index 4, goes to row 1, column 1.
        tiles_->addWidget(tile, int(i / 3), int(i % 3));
    }
}

namespace {

QStringList labelsOf(const std::vector<FigureCard> &cards) {
    QStringList labels;
    for (const FigureCard &card : cards) labels << card.label;
    return labels;
}

// The cards of `layout` in order, when they are the cards of `labels`; else none.
std::optional<std::vector<QWidget *>> keptCards(QLayout *layout, const QStringList &labels) {
    // It is all or nothing: a different count, order or label gives none, and the caller then
    // rebuilds the whole layout.
    if (layout->count() != labels.size()) return std::nullopt;
    std::vector<QWidget *> cards;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget *card = layout->itemAt(i)->widget();
        // A card is known by its object name, so a card widget must carry names::card of its label
        // to be reused.
        if (!card || card->objectName() != names::card(labels[i])) return std::nullopt;
        cards.push_back(card);
    }
    return cards;
}

}  // namespace

void DashboardScreen::refreshOrderTypes(const DashboardData &data) {
    const std::vector<FigureCard> cards = orderTypeCards(data);
    // The same cards take their new figures; other cards are made anew.
    if (const auto kept = keptCards(orderTypes_, labelsOf(cards))) {
        for (size_t i = 0; i < cards.size(); ++i) setFigures((*kept)[i], cards[i]);
        return;
    }
    clearLayout(orderTypes_);
    // Made in the column they stand in: a card moved there would have its bar's own style
    // sheet worked out again.
    QWidget *column = orderTypes_->parentWidget();
    // Dining and parcel fill the first row, delivery and pickup the second.
    for (size_t i = 0; i < cards.size(); ++i) orderTypes_->addWidget(salesCard(cards[i], column), int(i / 2), int(i % 2));
}

void DashboardScreen::refreshPayments(const DashboardData &data) {
    const std::vector<FigureCard> cards = paymentCards(data, watcher_->watch(regionProvider)->upiEnabled);
    // The set of cards can change within a day: the first credit sale adds a card, the labels no
    // longer match, and the strip is made again.
    if (const auto kept = keptCards(payments_, labelsOf(cards))) {
        for (size_t i = 0; i < cards.size(); ++i) setFigures((*kept)[i], cards[i]);
        return;
    }
    clearLayout(payments_);
    for (const FigureCard &card : cards) payments_->addWidget(paymentCard(card, paymentScroll_->widget()), 1);
    // Room for the horizontal scroll bar is added below the cards, so that the bar does not cover
    // them when it appears. Reused cards keep the height set here.
    paymentScroll_->setFixedHeight(paymentScroll_->widget()->sizeHint().height() +
                                   paymentScroll_->horizontalScrollBar()->sizeHint().height());
}

void DashboardScreen::refreshBills(const DashboardData &data, int64_t shown, bool isOwner) {
    const RecentBills view = recentBillsOf(data, shown);
    // A row per bill, kept while its bill stays as it was ("Load more" only adds rows; a void
    // redraws the voided bill's row alone).
    std::vector<std::pair<QString, ListedBill>> rows;
    // allBills is sorted newest first, so taking rows from the front lists the latest bills.
    for (int64_t i = 0; i < view.rows; ++i) {
        const Bill &bill = *data.allBills[size_t(i)];
        // The role is part of the compared value because the row's menu depends on it: a change of
        // role makes the rows anew even when the bills are the same.
        rows.push_back({bill.id, {bill, isOwner}});
    }
    billRowsKept_->sync(rows);
    // Set for kept rows too: a new bill at the top pushes the former first row down, and that row
    // now needs a rule above it.
    for (size_t i = 0; i < rows.size(); ++i)
        if (auto *row = static_cast<BillRowWidget *>(billRowsKept_->row(rows[i].first))) {
            row->setTopRule(i > 0);
            row->update();
        }
    listedBills_ = int(billRowsKept_->size());
    // Goes by the day's bills and not by the rows listed, so a day with voided bills alone does
    // not read as empty.
    noBills_->setVisible(data.allBills.empty());
    loadMore_->setText(view.loadMore);
    loadMore_->setVisible(!view.loadMore.isEmpty());
    allShown_->setText(view.allShownNote);
    allShown_->setVisible(!view.allShownNote.isEmpty());
}

void DashboardScreen::refreshVoided(const Bills &voided) {
    voided_->setVisible(!voided.empty());
    voidedCount_->setText(QString::number(voided.size()));
    std::vector<std::pair<QString, VoidedLine>> lines;
    // The flag for the rule belongs to the compared value, so a line that gains or loses the first
    // place is made again.
    for (size_t i = 0; i < voided.size(); ++i) lines.push_back({voided[i]->id, {*voided[i], i > 0}});
    if (isVisible()) {
        // Drops older lines still waiting for the timer; otherwise they would be drawn over the
        // newer ones.
        pendingVoided_.reset();
        voidedKept_->sync(lines);
        return;
    }
    // The voided lines come last on the page, below the day's figures and bills: a screen not
    // shown yet draws them on the turn after its first frame.
    const bool queued = pendingVoided_.has_value();
    pendingVoided_ = std::move(lines);
    // The timer already set will find the newer lines stored just above, so a second one is not
    // needed.
    if (queued) return;
    QTimer::singleShot(0, this, [this] {
        // Empty when a refresh of the visible screen has drawn the lines in the meantime.
        if (!pendingVoided_) return;
        const auto lines = std::move(*pendingVoided_);
        pendingVoided_.reset();
        voidedKept_->sync(lines);
    });
}

// The action arrives as a number and is turned back into RowAction. Each coroutine captures its
// own copy of the bill, because the row that started it may be replaced while a sheet or dialog is
// open.
void DashboardScreen::openRowAction(int action, const Bill &copy) {
    switch (RowAction(action)) {
        case RowAction::view:
            widgets::start(this, QStringLiteral("Dashboard"), [this, copy]() -> QCoro::Task<> {
                auto showing = showBillViewSheet(this, watcher_->container(), copy);
                co_await widgets::bound(this, std::move(showing));
            });
            return;
        case RowAction::whatsapp:
            widgets::start(this, QStringLiteral("Dashboard"), [this, copy]() -> QCoro::Task<> {
                const std::shared_ptr<RestaurantSettings> settings = watcher_->read(settingsProvider);
                // Without loaded settings the dialog gets default ones.
                auto showing = features::whatsapp::showWhatsAppBillDialog(
                    this, copy, settings ? *settings : RestaurantSettings{}, watcher_->container());
                co_await widgets::bound(this, std::move(showing));
            });
            return;
        case RowAction::voidBill:
            widgets::start(this, QStringLiteral("Dashboard"), [this, copy]() -> QCoro::Task<> {
                auto voiding = voidBillFlow(this, watcher_->container(), copy);
                co_await std::move(voiding);
            });
            return;
    }
}

void DashboardScreen::pickDay() {
    widgets::start(this, QStringLiteral("Dashboard"), [this]() -> QCoro::Task<> {
        // The picker opens on the chosen day and takes the present moment as its upper end.
        auto picking = pickDate(this, watcher_->read(selectedDateProvider), firstPickableDay(), DateTime::now());
        const std::optional<DateTime> picked = co_await widgets::bound(this, std::move(picking));
        // With nothing picked the chosen day stays as it was.
        if (picked) watcher_->notifier(selectedDateProvider).setState(pickedDay(*picked));
    });
}

// Starts the refresh through the pull widget, so it takes the same path as a pull by hand.
void DashboardScreen::refreshFromCloud() {
    pull_->startRefresh();
}

void DashboardScreen::afterFrame() {
    // Cleared before the visibility test; otherwise a turn that found the screen hidden would
    // block later ones from being queued.
    frameQueued_ = false;
    // A hidden screen starts no checks, and a later refresh queues this method again.
    if (!isVisible()) return;
    widgets::start(this, QStringLiteral("Dashboard"), [this]() -> QCoro::Task<> {
        const DashboardServices services = watcher_->read(dashboardServicesProvider);
        auto checking = services.checkForUpdate(this);
        // The three steps run one after another. Each wait is bound to the screen, so the sequence
        // stops when the screen goes, before a later step could use watcher_.
        co_await widgets::bound(this, std::move(checking));
        auto stamping = services.reportWinTillVersion();
        co_await widgets::bound(this, std::move(stamping));
        auto freshening = watcher_->notifier(features::local_data::billFreshnessProvider).refreshIfStale();
        co_await widgets::bound(this, std::move(freshening));
    });
}

}  // namespace features::dashboard
