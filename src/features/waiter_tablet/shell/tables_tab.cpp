/*
 * Builds the waiter's floor tab as one column and keeps it in step with the providers. A refresh
 * reads zones, counts, filter, live state and tables, updates the texts and chips, matches the
 * cards to the tables by number and ends in layoutGrid. The cards sit in cards_, their sequence in
 * order_, and columns_ holds the column count last laid out, where 0 means the cards must be
 * placed anew. Taps come back through openSeat and tapTable, which use the card's last summary and
 * live_ to choose between the order screen, a question and the bills.
 */
#include "features/waiter_tablet/shell/tables_tab.h"

#include "core/router/navigator.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/number_format.h"
#include "core/widgets/background_layers.h"
#include "core/widgets/chips.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/pull_to_refresh.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/settings/region_provider.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter/live/live_orders_error_banner.h"
#include "features/waiter/tables/tables_providers.h"
#include "features/waiter_tablet/bills/table_bills_sheet.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/shell/table_card.h"
#include "features/waiter_tablet/shell/table_card_model.h"
#include "features/waiter_tablet/shell/tables_header.h"
#include "features/waiter_tablet/shell/tables_tab_model.h"
#include "features/waiter_tablet/shell/waiter_info_bar.h"
#include "features/waiter_tablet/taking/order_draft.h"
#include "features/waiter_tablet/taking/tablet_format.h"
#include "features/waiter_tablet/widgets/kept_cards.h"
#include "features/waiter_tablet/widgets/tab_parts.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace features::waiter_tablet {

using waiter::TableFilter;

TablesTab::TablesTab(state::ProviderContainer &container, QWidget *parent) : ShellTab(parent) {
    setObjectName(names::kTablesTab);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(6);

    page->addWidget(new TablesHeader(container, this));
    page->addWidget(new WaiterInfoBar(container, this));

    page->addWidget(new waiter::LiveOrdersErrorBanner(container, this));
    lastKnown_ = iconLine(Icon::history, QStringLiteral("Not live — tables show their last known state"),
                          AppTypography::label(), AppColors::textSecondary(), this);
    lastKnown_->setObjectName(names::kTablesLastKnown);
    lastKnown_->setContentsMargins(16, 0, 16, 0);
    page->addWidget(lastKnown_);

    // A location icon, then the zones on one line, cut with an ellipsis when too long.
    zoneRow_ = new QWidget(this);
    auto *zoneLine = new QHBoxLayout(zoneRow_);
    zoneLine->setContentsMargins(16, 4, 16, 4);
    zoneLine->setSpacing(6);
    zoneLine->addWidget(Icon::label(Icon::place, AppColors::neonGreen(), 18, zoneRow_));
    auto *banner = new ElidedLabel(QString(), zoneRow_);
    applyTextStyle(banner, AppTypography::label());
    banner->setObjectName(names::kZoneBanner);
    // Zone names are data, so markup in a name shows as typed instead of being rendered.
    banner->setTextFormat(Qt::PlainText);
    zoneBanner_ = banner;
    zoneLine->addWidget(zoneBanner_, 1);
    page->addWidget(zoneRow_);

    filters_ = new ChipRow(this);
    const QStringList labels{QStringLiteral("All Tables"), QStringLiteral("Occupied"), QStringLiteral("Free"),
                             QStringLiteral("Reserved")};
    for (int i = 0; i < labels.size(); ++i) {
        // The first chip carries no count; the other three start at 0 until the first refresh
        // fills them in.
        Chip *chip = filters_->addChip(labels.at(i), i == 0 ? std::nullopt : std::optional<int>(0));
        chip->setObjectName(names::tablesFilter(i));
    }
    connect(filters_, &ChipRow::selected, this, [this](int index) {
        // Listed in the order the chips were added, so the chip's index picks its filter. A new
        // chip needs an entry here and a higher bound in the check below.
        static const TableFilter byIndex[] = {TableFilter::all, TableFilter::occupied, TableFilter::free,
                                              TableFilter::reserved};
        if (index >= 0 && index < 4) watcher_->notifier(waiter::tableFilterProvider).setState(byIndex[index]);
    });
    auto *filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(16, 0, 16, 0);
    filterRow->addWidget(filters_);
    page->addLayout(filterRow);

    stats_ = styledLabel(QString(), AppTypography::label(), this);
    stats_->setObjectName(names::kTablesStats);
    stats_->setTextFormat(Qt::RichText);
    stats_->setContentsMargins(16, 0, 16, 0);
    page->addWidget(stats_);

    body_ = new QStackedWidget(this);
    scroll_ = new QScrollArea(body_);
    scroll_->setObjectName(names::kTablesGrid);
    // The grid's shape comes from the viewport's width. A scroll bar that came and went with the
    // content could change that width and with it the column count.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A tab built or shown again is resized before its scroll area has laid out its viewport.
    gridLayout_ = cardGrid(scroll_, this);
    // New cards take the layout's own widget as their parent, so grid_ has to be set before the
    // first refresh creates any.
    grid_ = gridLayout_->parentWidget();
    auto *pull = new PullToRefresh(scroll_, body_);
    pull->watch(scroll_);
    state::ProviderContainer *c = &container;
    // The lambda keeps the container's address, so the container must outlive the tab. The zones
    // and tables are merely invalidated; the refresh counts as done when the active orders have
    // been fetched.
    pull->setOnRefresh([c]() -> QCoro::Task<> {
        c->invalidate(waiter::firestoreZonesProvider);
        c->invalidate(waiter::firestoreTablesProvider);
        auto refreshing = waiter::refreshActiveOrders(*c);
        co_await refreshing;
    });
    // The order of these two pages matters: refresh switches by index, 0 for the grid and 1 for
    // the empty state.
    body_->addWidget(pull);
    body_->addWidget(emptyState(names::kTablesEmpty, Icon::tableRestaurant, QStringLiteral("No Tables Found"),
                                QStringLiteral("Try a different zone or filter"), body_));
    page->addWidget(body_, 1);

    // Made last because the first refresh writes to the widgets created above and measures the
    // scroll area.
    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container);
    watcher_->rebuild();
}

// Runs on the first rebuild and again when a watched provider changes. The watches stand outside
// the conditions, so a run reads the same providers whatever their values are.
void TablesTab::refresh() {
    const auto &zoneIds = watcher_->watch(waiter::waiterAccessibleZoneIdsProvider);
    const auto &zones = watcher_->watch(waiter::zonesProvider);
    // Without a banner the row is hidden and keeps its old text, which is replaced before the row
    // shows again.
    const std::optional<QString> banner = zoneBannerText(zoneIds, zones);
    zoneRow_->setVisible(banner.has_value());
    if (banner) zoneBanner_->setText(*banner);

    const auto &counts = watcher_->watch(waiter::tableCountsProvider);
    filters_->chip(1)->setCount(int(counts.value(QStringLiteral("occupied"))));
    filters_->chip(2)->setCount(int(counts.value(QStringLiteral("free"))));
    filters_->chip(3)->setCount(int(counts.value(QStringLiteral("reserved"))));
    const TableFilter filter = watcher_->watch(waiter::tableFilterProvider);
    const RegionConfig &region = *watcher_->watch(regionProvider);
    {
        // Selecting a chip from code could emit selected, whose handler writes the filter back to
        // the provider in the middle of this refresh. The index is the enum's own value, so
        // TableFilter must number its values in chip order, from 0 for all to 3 for reserved.
        const QSignalBlocker block(filters_);
        filters_->setSelectedIndex(int(filter));
    }
    // Coloured dots lead the counts and a money icon the takings; the words and figures are the stats' own.
    const auto mark = [](Icon::Name icon, const QColor &c, int size) {
        return QStringLiteral("<span style=\"font-family:'%1'; font-size:%2px; color:%3\">%4</span>")
            .arg(Icon::family())
            .arg(size)
            .arg(c.name(), Icon::glyph(icon));
    };
    // The label renders rich text, so the currency symbol is escaped. With 5 occupied, 3 free, a
    // symbol of € and takings of 120 it reads "5 Occupied", "3 Free" and "€120 Active", each
    // behind its mark.
    stats_->setText(QStringLiteral("%1 %2 Occupied &nbsp;&nbsp; %3 %4 Free &nbsp;&nbsp; %5 %6%7 Active")
                        .arg(mark(Icon::circle, AppColors::orange(), 10))
                        .arg(counts.value(QStringLiteral("occupied")))
                        .arg(mark(Icon::circle, AppColors::neonGreen(), 10))
                        .arg(counts.value(QStringLiteral("free")))
                        .arg(mark(Icon::payments, AppColors::blue(), 16))
                        .arg(region.currencySymbol.toHtmlEscaped())
                        .arg(counts.value(QStringLiteral("activeRevenue"))));

    // Not live with a list once delivered: the cards keep what it last said, marked as such.
    live_ = watcher_->watch(waiter::activeOrdersLiveProvider);
    // Read into its own variable so that the stream is watched while live too; inside the
    // condition below, the && would skip it.
    const bool known = watcher_->watch(waiter::activeOrdersStreamProvider).latestOrNull() != nullptr;
    lastKnown_->setVisible(!live_ && known);
    const auto &tables = watcher_->watch(waiter::filteredTablesProvider);
    body_->setCurrentIndex(tables.empty() ? 1 : 0);
    const bool compact = gridShapeFor(gridWidth()).compact;
    const auto newCard = [this, compact, &region](const waiter::TableSummary &summary) {
        auto *card = new TableCard(summary, compact, region, grid_);
        // Copied because the summary is a reference into the provider's list, while the card's
        // callbacks run at some later tap.
        const int64_t number = summary.number;
        card->onSeatTap = [this, number](int64_t seat) { openSeat(number, seat); };
        card->onTap = [this, number] { tapTable(number); };
        return card;
    };
    // Cards are matched by table number, so a table that stays in the list keeps its widget and
    // just takes the new summary. The returned numbers give the display order and are the keys
    // layoutGrid looks up.
    const std::vector<int64_t> order = keepCards(
        cards_, tables, [](const waiter::TableSummary &summary) { return summary.number; }, newCard,
        [compact](TableCard *card, const waiter::TableSummary &summary) {
            if (!(card->summary() == summary)) card->setSummary(summary, compact);
        });
    // Set on all cards apart from the summaries, because a card with an unchanged summary is
    // skipped above and would miss a change of the live state.
    for (TableCard *card : std::as_const(cards_)) card->setLive(live_);
    // A table added, removed or moved changes the sequence, and the zeroed column count makes
    // layoutGrid place the cards again. With the same sequence they stay in their cells.
    if (order != order_) {
        order_ = order;
        columns_ = 0;
    }
    layoutGrid();
}

int TablesTab::gridWidth() const {
    return scroll_->viewport()->width();
}

// Sizes the cards to the viewport and places them row by row, but rebuilds the cells only when the
// column count differs from the last one. It is cheap enough in effect to follow each refresh:
// otherwise just sizes, margins and compactness are brought up to date.
void TablesTab::layoutGrid() {
    const int width = gridWidth();
    const GridShape shape = gridShapeFor(width);
    // What is left after both insets and the gaps is shared by the columns: at width 800 with
    // inset 16, spacing 12 and 3 columns, (800 - 32 - 24) / 3 = 248. Below 120 a card stops
    // shrinking, even if the row then outgrows the viewport.
    const int cardWidth =
        std::max(120, (width - 2 * shape.inset - (shape.columns - 1) * shape.spacing) / shape.columns);
    const int cardHeight = int(cardWidth / shape.aspect);
    gridLayout_->setContentsMargins(shape.inset, 4, shape.inset, 120);
    gridLayout_->setSpacing(shape.spacing);
    const bool relayout = columns_ != shape.columns;
    // Deleting the layout's items frees the cells and any spacer but not the cards, which belong
    // to their parent widget.
    if (relayout) {
        while (gridLayout_->count() > 0) delete gridLayout_->takeAt(0);
        columns_ = shape.columns;
    }
    for (std::size_t i = 0; i < order_.size(); ++i) {
        TableCard *card = cards_.value(order_[i]);
        if (!card) continue;
        // A resize can change the compactness without any new data, and refresh compares summaries
        // alone, so the card gets its own summary again in the new form.
        if (card->compact() != shape.compact) card->setSummary(card->summary(), shape.compact);
        card->setFixedSize(cardWidth, cardHeight);
        if (card->summary().number && relayout)
            gridLayout_->addWidget(card, int(i) / shape.columns, int(i) % shape.columns);
        // A card created under a parent that is already on screen stays hidden until it is shown.
        if (relayout || !card->isVisible()) card->show();
    }
    // A floor shorter than one row fills it from the left; the room its missing cards would take
    // stays empty instead of spreading its few cards over the width.
    if (relayout && order_.size() < std::size_t(shape.columns))
        gridLayout_->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, int(order_.size()));
    // With 7 cards in 3 columns the cards fill rows 0 to 2 and row 3 gets the stretch.
    gridLayout_->setRowStretch(int(order_.size()) / std::max(1, shape.columns) + 1, 1);
}

// Places everything anew even if the column count stays the same. The width passed in is not used,
// as layoutGrid measures the viewport itself.
void TablesTab::listResized(int) {
    columns_ = 0;
    layoutGrid();
}

// Goes straight to the order screen while live, or when the card shows a free table without
// guests; a table without a card counts as free too. Otherwise it asks first. Any status but free
// is enough for the question, even with no seat taken.
void TablesTab::openSeat(int64_t table, int64_t seat) {
    const TableCard *card = cards_.value(table, nullptr);
    const bool lastKnownBusy =
        card && (!card->summary().occupiedSeats.empty() || card->summary().status != waiter::TableStatus::free);
    if (live_ || !lastKnownBusy) {
        if (Navigator *navigator = rootNavigator()) navigator->push(orderScreenAddress(table, seat));
        return;
    }
    // Not live, the seat's running order cannot be looked up: a round would start a new order.
    ConfirmText question;
    question.title = QStringLiteral("Table %1 was occupied").arg(paddedTable(table));
    question.message = QStringLiteral(
        "The order list is not live, and it last showed guests at this table. "
        "Take a new order anyway?");
    question.confirmLabel = QStringLiteral("NEW ORDER");
    // The question and numbers are captured by value because openSeat returns before the waiter
    // answers. Declining ends the task with nothing opened.
    widgets::start(this, QStringLiteral("Waiter"), [this, question, table, seat]() -> QCoro::Task<> {
        auto asking = showConfirmDialog(this, question);
        const bool confirmed = co_await widgets::bound(this, std::move(asking));
        if (!confirmed) co_return;
        if (Navigator *navigator = rootNavigator()) navigator->push(orderScreenAddress(table, seat));
    });
}

// Occupied seats alone decide here, not the status: a reserved table without guests opens seat 1,
// through the same check as a tap on the seat.
void TablesTab::tapTable(int64_t table) {
    const TableCard *card = cards_.value(table, nullptr);
    if (card && !card->summary().occupiedSeats.empty()) {
        TableBillsSheet::open(this, watcher_->container(), table);
        return;
    }
    openSeat(table, 1);
}

}  // namespace features::waiter_tablet
