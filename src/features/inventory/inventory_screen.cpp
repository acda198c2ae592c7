/*
 * Draws the stock overview and opens its sheets, pages and reports. refresh() is the path from
 * data to widgets: it watches the items, the repository, the pending count and the settings,
 * builds view_ with inventoryView(), and then rebuildChips() and rebuildTiles() bring the widgets
 * in line with it. A chip tap only changes chosen_ and runs refresh() again. Tiles know their item
 * by id and look it up in view_ at the tap, while changes to stock are left to the sheets. The two
 * reports share stockReportNow() and run as tasks.
 */
#include "features/inventory/inventory_screen.h"

#include "core/pdf/category_pdf.h"
#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/result.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/chips.h"
#include "core/widgets/hand_tap.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/inventory/inventory_constants.h"
#include "features/inventory/inventory_log.h"
#include "features/inventory/inventory_pages.h"
#include "features/inventory/inventory_providers.h"
#include "features/inventory/item_form_sheet.h"
#include "features/inventory/object_names.h"
#include "features/inventory/qty_sheet.h"
#include "features/inventory/stock_report.h"
#include "features/inventory/widgets/stock_widgets.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace features::inventory {

namespace {


// The amount label comes from the caller, which keeps the pointer to set its text in refresh();
// the card only styles it and takes it into its layout.
QWidget *summaryCard(Icon::Name icon, const QString &caption, const QColor &colour, QLabel *amount) {
    auto *card = new AppCard(nullptr, 14);
    QColor tint = colour;
    tint.setAlphaF(0.08f);
    QColor border = colour;
    border.setAlphaF(0.35f);
    card->setColors(border, tint);
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(Icon::label(icon, colour, 18));
    QLabel *label = styledLabel(caption, AppTypography::label());
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    label->setMinimumWidth(0);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(label, 1);
    column->addLayout(top);
    applyTextStyle(amount, AppTypography::priceMedium());
    amount->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    column->addWidget(amount);
    return card;
}

QToolButton *smallButton(const QString &name, Icon::Name icon, const QColor &colour, const QString &tip) {
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(Icon::icon(icon, colour, 22));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tip);
    button->setFixedSize(44, 44);
    button->setCursor(Qt::PointingHandCursor);
    QColor tint = colour;
    tint.setAlphaF(0.12f);
    // HexArgb carries the alpha into the style sheet; the plain name() of the tint would drop it
    // and paint the full colour. %2 appears twice, so one argument sets text and border.
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: 1px solid %2; "
                                         "border-radius: 10px; }")
                              .arg(tint.name(QColor::HexArgb), colour.name()));
    return button;
}

// The stock report as of now, or none (said on a snack bar) while there are no items.
struct StockReport {
    // Kept together so rows, date and settings belong to the same moment; the settings are a copy
    // and outlast the wait for the printer.
    RestaurantSettings settings;
    DateTime now;
    ReportRows rows;
};
// now is taken once and used for the consumption total and, by the callers, for the date on the
// report, so both name the same day even around midnight.
std::optional<StockReport> stockReportNow(QWidget *screen, state::ProviderWatcher &watcher) {
    StockReport report{*watcher.read(settingsProvider), DateTime::now(), {}};
    const InventoryRepository repository = watcher.read(inventoryRepositoryProvider);
    report.rows = stockReportRows(watcher.read(inventoryItemsProvider), report.settings,
                                  repository.getConsumptionCost(report.now),
                                  RegionConfig::fromCountry(report.settings.country));
    if (report.rows.isEmpty()) {
        showSnackBar(screen, {QStringLiteral("No inventory items yet")});
        return std::nullopt;
    }
    return report;
}

}  // namespace

InventoryScreen::InventoryScreen(state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent),
      stockValue_(new QLabel),
      usedToday_(new QLabel),
      badge_(new QLabel),
      chips_(new ChipRow),
      empty_(new QWidget) {
    setObjectName(names::screen);
    settings::SettingsPage *page = settings::installPage(this, QStringLiteral("Inventory"));
    IconButton *print = barIconButton(names::print, Icon::print, QStringLiteral("Print stock report"));
    connect(print, &IconButton::clicked, this, [this] { printReport(); });
    page->addAction(print);
    IconButton *share = barIconButton(names::share, Icon::share, QStringLiteral("Share stock report (PDF)"));
    connect(share, &IconButton::clicked, this, [this] { shareReport(); });
    page->addAction(share);
    IconButton *requests = barIconButton(names::requests, Icon::moveToInbox, QStringLiteral("Stock requests"));
    connect(requests, &IconButton::clicked, this, [this] { openRequests(); });
    badge_->setObjectName(names::badge);
    // The badge lies over the button as its child and in no layout, so refresh() has to size and
    // place it by hand.
    badge_->setParent(requests);
    badge_->setAlignment(Qt::AlignCenter);
    badge_->setMinimumSize(18, 18);
    badge_->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 9px; font-size: 10pt; "
                                         "font-weight: 700; padding: 0 4px;")
                              .arg(AppColors::error().name()));
    badge_->hide();
    page->addAction(requests);

    QVBoxLayout *column = page->column();
    auto *summary = new QHBoxLayout;
    summary->setSpacing(12);
    stockValue_->setObjectName(names::stockValue);
    usedToday_->setObjectName(names::usedToday);
    summary->addWidget(summaryCard(Icon::inventory, QStringLiteral("STOCK VALUE"), AppColors::cardBlue(), stockValue_), 1);
    summary->addWidget(summaryCard(Icon::localFireDepartment, QStringLiteral("USED TODAY"), useColour(), usedToday_), 1);
    column->addLayout(summary);

    auto *tipBox = new QFrame;
    tipBox->setObjectName(QStringLiteral("inventory.tip"));
    // The dot in the object name is escaped, since a style sheet would read it as the start of a
    // class selector. Selecting by name keeps the background off the labels inside.
    tipBox->setStyleSheet(QStringLiteral("QFrame#inventory\\.tip { background: %1; border-radius: 10px; }")
                              .arg(AppColors::surfaceLight().name()));
    auto *tipRow = new QHBoxLayout(tipBox);
    tipRow->setContentsMargins(10, 10, 10, 10);
    tipRow->setSpacing(8);
    tipRow->addWidget(Icon::label(Icon::info, AppColors::textSecondary(), 16), 0, Qt::AlignTop);
    QLabel *tip = styledLabel(QStringLiteral("Tip: add ingredient purchases here (not in Expenses) — stock used is "
                                             "counted in Net Profit."),
                              AppTypography::bodySmall());
    tip->setWordWrap(true);
    tipRow->addWidget(tip, 1);
    column->addWidget(tipBox);

    chips_->setObjectName(names::chips);
    connect(chips_, &ChipRow::selected, this, [this](int index) {
        // The index belongs to shownChips_, the names last put into the row; one outside it, such
        // as -1, keeps the choice as it is.
        if (index >= 0 && index < shownChips_.size()) chosen_ = shownChips_[index];
        refresh();
    });
    column->addWidget(chips_);

    empty_->setObjectName(names::empty);
    auto *emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addWidget(Icon::label(Icon::inventory, AppColors::textMuted(), 48), 0, Qt::AlignHCenter);
    QLabel *none = styledLabel(QStringLiteral("No stock items yet."), AppTypography::bodyLarge());
    none->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(none);
    QLabel *hint = styledLabel(QStringLiteral("Tap \"Add item\" to start."), AppTypography::bodySmall());
    hint->setAlignment(Qt::AlignCenter);
    hint->setProperty("tone", QStringLiteral("secondary"));
    emptyColumn->addWidget(hint);
    column->addWidget(empty_);

    auto *tileHost = new QWidget;
    // The tiles have a layout of their own, as rebuildTiles() empties it completely; in the page
    // column this would take the other widgets with it.
    tiles_ = new QVBoxLayout(tileHost);
    tiles_->setContentsMargins(0, 0, 0, 16);
    tiles_->setSpacing(10);
    column->addWidget(tileHost);
    column->addStretch(1);

    // "Add item" stands in the corner under the list, which ends above it: no tile lies beneath it.
    addItem_ = AppButton::primary(QStringLiteral("Add item"), [this] { openItemForm(std::nullopt); });
    addItem_->setObjectName(names::addItem);
    addItem_->setButtonIcon(Icon::icon(Icon::add, AppColors::background(), 20));
    auto *corner = new QHBoxLayout;
    corner->setContentsMargins(16, 8, 24, 24);
    corner->addStretch(1);
    corner->addWidget(addItem_);
    // Goes into the screen's own layout, not the page column, which is why it stays below the
    // list. installPage() must have set a QVBoxLayout before this.
    static_cast<QVBoxLayout *>(layout())->addLayout(corner);
    watcher_->rebuild();
}

// Four watched sources feed this; view_ has to be set before rebuildChips() and rebuildTiles(),
// which read it instead of taking arguments.
void InventoryScreen::refresh() {
    const InventoryItems &items = watcher_->watch(inventoryItemsProvider);
    const InventoryRepository &repository = watcher_->watch(inventoryRepositoryProvider);
    const int pending = watcher_->watch(pendingRequestCountProvider);
    const RestaurantSettings &settings = *watcher_->watch(settingsProvider);
    const RegionConfig &region = RegionConfig::fromCountry(settings.country);
    view_ = inventoryView(items, repository, DateTime::now(), chosen_, region);
    // Stores the fallback too: once the last Meat item is gone, the choice becomes All and stays
    // All when Meat returns.
    chosen_ = view_.category;
    stockValue_->setText(moneyText(view_.stockValue, region));
    usedToday_->setText(moneyText(view_.usedToday, region));
    badge_->setVisible(pending > 0);
    badge_->setText(QString::number(pending));
    badge_->adjustSize();
    // Puts the right edge at x = 44: a badge 18 wide starts at 26, one 30 wide at 14. adjustSize()
    // comes first, as the width depends on the number.
    badge_->move(44 - badge_->width(), 0);
    rebuildChips();
    rebuildTiles();
}

void InventoryScreen::rebuildChips() {
    chips_->setVisible(!view_.empty);
    if (shownChips_ != view_.chips) {
        shownChips_ = view_.chips;
        // Blocks selected() while chips are removed and added, since its handler would call
        // refresh() and come back here halfway.
        QSignalBlocker quiet(chips_);
        while (chips_->count() > 0) delete chips_->chip(chips_->count() - 1);
        for (const QString &chip : shownChips_) chips_->addChip(chip);
    }
    QSignalBlocker quiet(chips_);
    // The category is found in the row, as shownCategory() returns one of these chips or All,
    // which is the first of them.
    chips_->setSelectedIndex(int(shownChips_.indexOf(view_.category)));
}

// Looks through the tiles of the current view and returns a copy, so a sheet opens with the stock
// as last refreshed; none when the item has left the view.
std::optional<InventoryItem> InventoryScreen::itemOf(const QString &id) const {
    for (const InventoryTile &tile : view_.tiles)
        if (tile.item->id == id) return *tile.item;
    return std::nullopt;
}

// Builds a blank tile and its handlers; rebuildTiles() fills in the texts and puts the card into
// the layout. The handlers capture the id instead of the item, because the tile can outlive many
// versions of its item while each reload replaces the list.
InventoryScreen::Tile InventoryScreen::makeTile(const QString &id) {
    Tile tile{};
    tile.card = new AppCard(nullptr, 16);
    tile.card->setObjectName(names::tile(id));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    static_cast<QVBoxLayout *>(tile.card->layout())->addLayout(row);
    tile.icon = categorySquare(QString(), 42, AppColors::cardBlue());
    row->addWidget(tile.icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    tile.name = styledLabel(QString(), AppTypography::bodyLarge());
    tile.name->setStyleSheet(QStringLiteral("font-weight: 700;"));
    tile.name->setMinimumWidth(0);
    tile.name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nameRow->addWidget(tile.name, 1);
    tile.low = new Pill(QStringLiteral("LOW"), QStringLiteral("error"));
    nameRow->addWidget(tile.low);
    texts->addLayout(nameRow);
    tile.line = styledLabel(QString(), AppTypography::bodySmall());
    tile.line->setProperty("tone", QStringLiteral("secondary"));
    tile.line->setMinimumWidth(0);
    tile.line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    tile.line->setWordWrap(true);  // quantity, rate and value take a second line on a phone
    texts->addWidget(tile.line);
    row->addLayout(texts, 1);
    QToolButton *use = smallButton(names::tile(id) + QStringLiteral(".use"), Icon::remove, useColour(),
                                   QStringLiteral("Use stock"));
    connect(use, &QToolButton::clicked, this, [this, id] {
        if (const auto item = itemOf(id)) openQuantitySheet(*item, false);
    });
    row->addWidget(use);
    QToolButton *add = smallButton(names::tile(id) + QStringLiteral(".add"), Icon::add,
                                   AppColors::neonGreen(), QStringLiteral("Add stock"));
    connect(add, &QToolButton::clicked, this, [this, id] {
        if (const auto item = itemOf(id)) openQuantitySheet(*item, true);
    });
    row->addWidget(add);
    HandTap::on(tile.card, {.onTap =
                                [this, id] {
                                    if (const auto item = itemOf(id)) openHistory(*item);
                                },
                            .onLongPress =
                                [this, id] {
                                    if (const auto item = itemOf(id)) openItemForm(*item);
                                }});
    return tile;
}

// Works in three steps: update or create the tiles of the view, drop those whose item is gone,
// then lay the cards out again if the order of ids changed.
void InventoryScreen::rebuildTiles() {
    // Tiles are kept per item and updated in place; only new items get new tiles.
    empty_->setVisible(view_.empty);
    QStringList order;
    order.reserve(qsizetype(view_.tiles.size()));
    for (const InventoryTile &shown : view_.tiles) {
        const InventoryItem &item = *shown.item;
        order.append(item.id);
        auto found = tileById_.find(item.id);
        if (found == tileById_.end()) found = tileById_.insert(item.id, makeTile(item.id));
        Tile &tile = *found;
        if (tile.name->text() != item.name) tile.name->setText(item.name);
        if (tile.line->text() != shown.line) tile.line->setText(shown.line);
        tile.low->setVisible(shown.low);
        // The icon is set when the category changed and also when the label is still blank, which
        // covers an item whose empty category equals that of a new tile.
        if (tile.category != item.category || tile.icon->text().isEmpty()) {
            tile.category = item.category;
            setCategoryIcon(tile.icon, item.category);
        }
    }
    // Tiles of deleted items go; tiles of other categories only hide.
    QSet<QString> present;
    // Taken from the whole list, not from view_.tiles: with Dairy chosen, the Meat tiles are
    // absent from the view but must be kept.
    for (const auto &item : watcher_->read(inventoryItemsProvider)) present.insert(item->id);
    for (auto it = tileById_.begin(); it != tileById_.end();) {
        if (!present.contains(it.key())) {
            // deleteLater() leaves the card alive until control is back in the event loop. erase()
            // returns the next entry, so the iterator is advanced only in the other branch.
            it->card->deleteLater();
            it = tileById_.erase(it);
        } else {
            ++it;
        }
    }
    // The same ids in the same order need no new layout. An item that enters or leaves the view
    // changes this list, so its card is placed or taken out here.
    if (order != tileOrder_) {
        tileOrder_ = order;
        while (tiles_->count() > 0) delete tiles_->takeAt(0);
        // Emptying the layout deleted just the layout items; the cards still exist and would stay
        // visible where they were, so they are hidden before the chosen ones are shown.
        for (const Tile &tile : std::as_const(tileById_)) tile.card->hide();
        for (const QString &id : order) {
            Tile &tile = tileById_[id];
            tiles_->addWidget(tile.card);
            tile.card->show();
        }
    }
}

void InventoryScreen::openQuantitySheet(const InventoryItem &item, bool add) {
    SheetOptions options;
    options.heightShare = 0.85;
    openBottomSheet(this, new QtySheet(item, add ? QtyMode::add : QtyMode::use, watcher_->container()), options);
}

void InventoryScreen::openItemForm(const std::optional<InventoryItem> &item) {
    SheetOptions options;
    options.heightShare = 0.92;
    openBottomSheet(this, new ItemFormSheet(item, watcher_->container()), options);
}

void InventoryScreen::openHistory(const InventoryItem &item) {
    // The history page keeps the callback and may outlast this screen; the QPointer turns null
    // then and the edit is skipped.
    QPointer<InventoryScreen> self(this);
    pushItemHistory(
        item.id,
        [self, item] {
            if (self) self->openItemForm(item);
        },
        watcher_->container());
}

void InventoryScreen::openRequests() {
    pushStockRequests(watcher_->container());
}

void InventoryScreen::printReport() {
    widgets::start(this, QStringLiteral("Inventory"), [this]() -> QCoro::Task<> {
        const std::optional<StockReport> report = stockReportNow(this, *watcher_);
        if (!report) co_return;
        // The names refer into report, which lives in the coroutine and so stays valid across the
        // wait.
        const auto &[settings, now, rows] = *report;
        auto printing = watcher_->notifier(printerServiceProvider)
                            .printReportTicket(settings, stockReportDateText(now), rows, kStockReportTitle);
        // If the screen goes away during the wait, bound() does not return here, so no snack bar
        // is shown on a destroyed screen.
        const utils::Result<> printed = co_await widgets::bound(this, std::move(printing));
        showSnackBar(this, {printed ? QStringLiteral("Stock report sent to the printer")
                                    : QStringLiteral("Print failed — check the printer.")});
    });
}

void InventoryScreen::shareReport() {
    widgets::start(this, QStringLiteral("Inventory"), [this]() -> QCoro::Task<> {
        const std::optional<StockReport> report = stockReportNow(this, *watcher_);
        if (!report) co_return;
        const auto &[settings, now, rows] = *report;
        auto sharing =
            sharePdfOn(this, pdf::shareCategoryPdf(stockReportDateText(now), rows, settings, kStockReportTitle),
                       QStringLiteral("stock report"));
        co_await sharing;
    });
}

}  // namespace features::inventory
