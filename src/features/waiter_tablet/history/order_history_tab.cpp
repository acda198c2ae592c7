/*
 * Shows one seat's orders, either as merged items with a timeline or as live cards, above the
 * running totals. The constructor lays out the fixed frame of header, figures, toggles, list and
 * totals, and refresh() puts the values in whenever the watcher runs it. For the list, refresh()
 * describes what should be there as keyed parts and hands them to contentParts_, which calls
 * makePart() for the widgets. The merged items take another path: refresh() leaves them in merged_
 * and makePart() reads them there, so they must be stored before the parts are synced. The bill
 * button reads the orders anew when tapped.
 */
#include "features/waiter_tablet/history/order_history_tab.h"

#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/number_format.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "features/settings/region_provider.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/tables/tables_providers.h"
#include "features/waiter/voice_note_player.h"
#include "features/waiter_tablet/bills/seat_bill_sheet.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/taking/cart_providers.h"
#include "features/waiter_tablet/taking/kitchen_stage.h"
#include "features/waiter_tablet/taking/seat_history_model.h"
#include "features/waiter_tablet/taking/tablet_format.h"
#include "features/waiter_tablet/widgets/pulse_halo.h"
#include "features/waiter_tablet/widgets/stage_card.h"
#include "features/waiter_tablet/widgets/tab_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::waiter_tablet {

namespace {

QFrame *card(QWidget *parent = nullptr) {
    return whiteCard(QStringLiteral("historyCard"), parent);
}

// Hands the figure's label back through value and leaves it blank, because the numbers are known
// only once refresh() runs. The frame's layout holds the label, so the caller keeps a pointer to
// it but does not own it.
QFrame *statCard(const QString &caption, QLabel **value, const QString &name, bool accent, QWidget *parent) {
    QFrame *frame = card(parent);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(12, 8, 12, 8);
    QLabel *label = styledLabel(caption, AppTypography::label(), frame);
    layout->addWidget(label);
    *value = styledLabel(QString(), AppTypography::headingMedium(), frame);
    (*value)->setObjectName(name);
    if (accent) (*value)->setStyleSheet(QStringLiteral("color:%1;").arg(AppColors::neonGreen().name()));
    layout->addWidget(*value);
    return frame;
}

}  // namespace

// The order of construction matters at the end: refresh() writes to the figures, toggles, both row
// sets and the bill button without checking for null, so the watcher comes after all of them.
OrderHistoryTab::OrderHistoryTab(state::ProviderContainer &container, int64_t table, int64_t seat, QWidget *parent)
    : QWidget(parent), table_(table), seat_(seat) {
    setObjectName(names::kHistoryTab);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(16, 10, 16, 10);
    page->setSpacing(10);
    auto *header = new QHBoxLayout;
    auto *close = new IconButton(Icon::close, QStringLiteral("Close"), [this] {
        haptics::selectionClick();
        emit closeRequested();
    }, this);
    close->setObjectName(names::kHistoryClose);
    close->setProperty("backControl", true);  // the tab covers the order screen's header and its back arrow
    close->setOutlined(true);
    header->addWidget(close);
    auto *titles = new QVBoxLayout;
    titles->addWidget(styledLabel(QStringLiteral("Order History"), AppTypography::headingSmall(), this));
    QLabel *sub = styledLabel(seatHeader(table_, seat_), AppTypography::label(), this);
    sub->setObjectName(names::kHistoryHeader);
    titles->addWidget(sub);
    header->addLayout(titles, 1);
    page->addLayout(header);

    auto *stats = new QHBoxLayout;
    stats->addWidget(statCard(QStringLiteral("ORDERS"), &orders_, names::kHistoryOrders, false, this), 1);
    stats->addWidget(statCard(QStringLiteral("ITEMS"), &items_, names::kHistoryItems, false, this), 1);
    stats->addWidget(statCard(QStringLiteral("TOTAL"), &total_, names::kHistoryTotal, true, this), 1);
    page->addLayout(stats);

    auto *toggle = new QHBoxLayout;
    historyToggle_ = new QPushButton(QStringLiteral("Order History"), this);
    historyToggle_->setObjectName(names::kHistoryShowHistory);
    liveToggle_ = new QPushButton(QStringLiteral("Live Status"), this);
    liveToggle_->setObjectName(names::kHistoryShowLive);
    for (QPushButton *b : {historyToggle_, liveToggle_}) {
        b->setMinimumHeight(44);
        b->setCheckable(true);
        toggle->addWidget(b, 1);
    }
    connect(historyToggle_, &QPushButton::clicked, this, [this] { setShowLive(false); });
    connect(liveToggle_, &QPushButton::clicked, this, [this] { setShowLive(true); });
    page->addLayout(toggle);

    auto *scroll = new QScrollArea(this);
    // The body follows the viewport's width, so wrapped text in the cards breaks at the visible
    // edge instead of needing a sideways scroll.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    content_ = new QVBoxLayout(body);
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(10);
    // Takes up the spare height of a short list, so its cards are not stretched to fill the
    // viewport.
    content_->addStretch(1);
    // Pairs each key with the Part that describes it; makePart() is the factory for a row's
    // widget.
    contentParts_ = std::make_unique<widgets::KeyedRows<QString, Part>>(
        content_, [this](const Part &part) { return makePart(part); });
    scroll->setWidget(body);
    page->addWidget(scroll, 1);

    QFrame *totalsCard = card(this);
    auto *totalsLayout = new QVBoxLayout(totalsCard);
    totals_ = new QVBoxLayout;
    totalsLayout->addLayout(totals_);
    // Rows of label and amount, built by totalLine(). They sit in a layout of their own, so they
    // can come and go without disturbing the buttons below them.
    totalRows_ = std::make_unique<widgets::KeyedRows<QString, std::pair<QString, QString>>>(
        totals_, [this](const std::pair<QString, QString> &row) { return totalLine(row.first, row.second); });
    auto *actions = new QHBoxLayout;
    AppButton *addMore = withIcon(AppButton::primary(QStringLiteral("ADD MORE"),
                                                     [this] {
                                                         haptics::mediumImpact();
                                                         emit addMoreRequested();
                                                     }),
                                  Icon::add);
    addMore->setObjectName(names::kHistoryAddMore);
    // Kept in a field, unlike ADD MORE, because refresh() switches it on and off with the orders.
    viewBill_ = withIcon(AppButton::outlined(QStringLiteral("VIEW BILL"), [this] { viewBill(); }), Icon::receiptLong,
                         AppColors::neonGreen());
    viewBill_->setObjectName(names::kHistoryViewBill);
    actions->addWidget(addMore, 1);
    actions->addWidget(viewBill_, 1);
    totalsLayout->addLayout(actions);
    page->addWidget(totalsCard);

    // The rebuild asks for the first fill; until then the figures are blank and the list has no
    // parts.
    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container);
    watcher_->rebuild();
}

OrderHistoryTab::~OrderHistoryTab() = default;

void OrderHistoryTab::setShowLive(bool live) {
    haptics::selectionClick();
    if (live == showLive_) return;
    showLive_ = live;
    // showLive_ is a plain field that no provider reports on, so the redraw has to be asked for
    // here.
    watcher_->rebuild();
}

// Gathers its inputs with watch(), so a change to the seat's orders, the settings, the zones or
// the region brings it back here. It then works from the top of the page down: figures, list,
// ages, totals.
void OrderHistoryTab::refresh() {
    const auto &value = watcher_->watch(tableSeatHistoryProvider(TableSeat{table_, seat_}));
    const auto &stored = watcher_->watch(settingsProvider);
    // Stays empty for table numbers below 1 and for a table the map does not hold. The contains()
    // test keeps a missing table from passing as a default zone, and seatTotals() is given the
    // empty value.
    std::optional<Zone> zone;
    if (table_ >= 1) {
        const auto &zones = watcher_->watch(waiter::tableNumberToZoneProvider);
        if (zones.contains(table_)) zone = zones.value(table_);
    }
    // Stands in while no settings are stored. It is a named local because the settings reference
    // below may point to it until the end of the method.
    const RestaurantSettings fallback;
    const RestaurantSettings &settings = stored ? *stored : fallback;
    // The full list and the filtered one are both needed: the full one tells whether anything has
    // been loaded, while the filtered one feeds the figures, the list and the totals.
    const std::vector<WaiterOrder> &all = waiter::servedList(value);
    const std::vector<WaiterOrder> shown = shownSeatOrders(all);
    const RegionConfig &region = *watcher_->watch(regionProvider);
    // Sums over the shown orders only. Orders of 2 and 3 items with subtotals of 150 and 220 give
    // ITEMS 5 and a TOTAL of 370; the lines of the totals card come separately, from seatTotals().
    int64_t itemCount = 0;
    double subtotal = 0;
    for (const WaiterOrder &o : shown) {
        itemCount += o.itemCount();
        subtotal += o.subtotal();
    }
    orders_->setText(QStringLiteral("%1").arg(shown.size()));
    items_->setText(QStringLiteral("%1").arg(itemCount));
    total_->setText(wholeAmount(region, subtotal));
    historyToggle_->setChecked(!showLive_);
    liveToggle_->setChecked(showLive_);

    // Each part of the list is drawn again only when what it shows changed, so a voice note
    // playing in a live card keeps playing while the ages tick.
    std::vector<std::pair<QString, Part>> parts;
    // Covers the parts that are described by strings alone. Live cards are pushed directly further
    // down because they carry a whole order.
    auto add = [&parts](const QString &key, const QString &kind, int index = -1, QStringList shows = {}) {
        parts.push_back({key, Part{kind, index, std::move(shows), std::nullopt}});
    };
    // The spinner shows only while loading with nothing held yet, so a reload leaves the present
    // orders on screen. If orders are held but none of them is shown, the empty note appears, even
    // during a load.
    if (value.isLoading() && all.empty()) {
        add(QStringLiteral("spinner"), QStringLiteral("spinner"));
    } else if (shown.empty()) {
        add(QStringLiteral("empty"), QStringLiteral("empty"), -1, {emptySeatLine(table_, seat_)});
    } else if (!showLive_) {
        // Must be stored before sync(), because makePart() draws the items card from merged_ and
        // not from its Part.
        merged_ = mergeByMenuItem(shown);
        // These strings are not displayed; they exist so that the items card's Part differs when a
        // line changes. Each line adds four entries, so two lines give eight, with an empty one
        // for an item that is not veg. Anything new drawn on the card has to be added here too, or
        // a change to it would leave the old card standing.
        QStringList items;
        for (const MergedItem &m : merged_)
            items << m.item.displayName() << QString::number(m.quantity) << wholeAmount(region, m.item.price)
                  << (m.item.isVeg ? QStringLiteral("veg") : QString());
        add(QStringLiteral("items"), QStringLiteral("items"), -1, items);
        // Carries nothing that can change, so the heading stays as it is while the tiles below it
        // are redrawn.
        add(QStringLiteral("timeline"), QStringLiteral("timeline"));
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const WaiterOrder &o = shown[i];
            // The key is the order's id, so a tile stays with its order when the list shifts. The
            // index is part of the comparison as well: if the first of three orders leaves, the
            // second goes from index 1 to 0 and its tile is made again as "#1". The three strings
            // are read by position in makePart().
            add(QStringLiteral("tile.") + o.id, QStringLiteral("tile"), int(i),
                {fmt::counted(o.itemCount(), QStringLiteral("item"), QStringLiteral("items")) + QStringLiteral(" · ") +
                     wholeAmount(region, o.subtotal()),
                 clockTime(o.createdAt, true), historyTileLabel(o.status)});
        }
    } else {
        // The whole order goes into the Part, so a change in its status or items remakes the card.
        // The age is left out on purpose, since it would differ as time passes.
        for (std::size_t i = 0; i < shown.size(); ++i)
            parts.push_back({QStringLiteral("live.") + shown[i].id,
                             Part{QStringLiteral("live"), int(i), {}, shown[i]}});
    }
    contentParts_->sync(parts);
    // Runs after sync(), when the cards for these orders are in place. Only the text of the
    // figures label is replaced, which brings the age up to date without touching the rest of the
    // card.
    if (showLive_) {
        const DateTime now = DateTime::now();
        for (const WaiterOrder &o : shown)
            if (QWidget *live = contentParts_->row(QStringLiteral("live.") + o.id))
                if (auto *figures = live->findChild<QLabel *>(QStringLiteral("historyLive.figures")))
                    figures->setText(liveFigures(o, now));
    }

    const SeatTotals totals = seatTotals(shown, table_, zone, settings, region);
    // The label doubles as the key, so each row of the totals needs a label of its own.
    std::vector<std::pair<QString, std::pair<QString, QString>>> lines;
    for (const TotalsRow &row : totals.rows) lines.push_back({row.label, {row.label, row.amount}});
    totalRows_->sync(lines);
    viewBill_->setEnabled(!shown.empty());
}

// Used both when a live card is made and when its age is renewed, so the two texts cannot drift
// apart. All three pieces go in with one arg() call, so a percent sign inside a piece is not taken
// for a marker.
QString OrderHistoryTab::liveFigures(const WaiterOrder &o, const DateTime &now) const {
    return QStringLiteral("%1 · %2 · %3")
        .arg(fmt::counted(o.itemCount(), QStringLiteral("item"), QStringLiteral("items")),
             wholeAmount(*watcher_->read(regionProvider), o.subtotal()), ageText(o.createdAt, now));
}

// Chooses by part.kind and returns a widget without a parent, for the row set to place. Whatever
// matches none of the tested kinds is built as a live card, so a new kind needs its own branch
// before that point.
QWidget *OrderHistoryTab::makePart(const Part &part) {
    const RegionConfig &region = *watcher_->read(regionProvider);
    if (part.kind == QLatin1String("spinner")) {
        auto *holder = new QWidget;
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new Spinner(24), 0, Qt::AlignHCenter);
        return holder;
    }
    if (part.kind == QLatin1String("empty")) {
        auto *empty = new QWidget;
        empty->setObjectName(names::kHistoryEmpty);
        auto *e = new QVBoxLayout(empty);
        e->addWidget(Icon::label(Icon::receiptLong, AppColors::textMuted(), 48), 0, Qt::AlignHCenter);
        QLabel *title = styledLabel(QStringLiteral("No active session"), AppTypography::headingSmall());
        title->setAlignment(Qt::AlignCenter);
        e->addWidget(title);
        // value() gives an empty string when the entry is missing, where at() would require it to
        // exist.
        QLabel *line = styledLabel(part.shows.value(0), AppTypography::bodySmall());
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        e->addWidget(line);
        return empty;
    }
    if (part.kind == QLatin1String("items")) {
        QFrame *itemsCard = card();
        auto *itemsLayout = new QVBoxLayout(itemsCard);
        auto *head = new QHBoxLayout;
        head->addWidget(styledLabel(QStringLiteral("All Items"), AppTypography::label()));
        head->addStretch(1);
        // Counts the merged lines, not the quantities: one dish taken three times and another
        // taken once read "2 items" here.
        head->addWidget(styledLabel(QStringLiteral("%1 item%2").arg(merged_.size()).arg(merged_.size() == 1 ? "" : "s"),
                                    AppTypography::bodySmall()));
        itemsLayout->addLayout(head);
        for (const MergedItem &m : merged_) {
            auto *row = new QHBoxLayout;
            // The veg mark: a green or red dot before the quantity.
            row->addWidget(Icon::label(Icon::circle, m.item.isVeg ? AppColors::neonGreen() : AppColors::error(), 12));
            row->addWidget(styledLabel(QStringLiteral("%1").arg(m.quantity), AppTypography::label()));
            auto *texts = new QVBoxLayout;
            texts->addWidget(styledLabel(m.item.displayName(), AppTypography::bodyMedium()));
            texts->addWidget(
                styledLabel(QStringLiteral("%1 × %2").arg(wholeAmount(region, m.item.price)).arg(m.quantity),
                            AppTypography::bodySmall()));
            row->addLayout(texts, 1);
            // The line's amount is worked out from the unrounded price and formatted afterwards:
            // 120 at quantity 3 gives 360.
            row->addWidget(
                styledLabel(wholeAmount(region, m.item.price * double(m.quantity)), AppTypography::bodyMedium()));
            itemsLayout->addLayout(row);
        }
        return itemsCard;
    }
    if (part.kind == QLatin1String("timeline"))
        return styledLabel(QStringLiteral("ORDER TIMELINE"), AppTypography::label());
    if (part.kind == QLatin1String("tile")) {
        QFrame *tile = card();
        auto *row = new QHBoxLayout(tile);
        // The index counts from 0, so the first order reads "#1".
        row->addWidget(styledLabel(QStringLiteral("#%1").arg(part.index + 1), AppTypography::headingSmall()));
        auto *texts = new QVBoxLayout;
        // The positions follow the list given in refresh(): 0 is the count and amount, 1 the time,
        // 2 the status label. Both places must change together.
        texts->addWidget(styledLabel(part.shows.value(0), AppTypography::bodyMedium()));
        texts->addWidget(styledLabel(part.shows.value(1), AppTypography::bodySmall()));
        row->addLayout(texts, 1);
        row->addWidget(styledLabel(part.shows.value(2), AppTypography::label()));
        return tile;
    }
    // Only live parts reach this line, and refresh() sets their order; dereferencing an empty
    // optional here would be undefined behaviour.
    const WaiterOrder &o = *part.order;
    QFrame *live = card();
    auto *layout = new QVBoxLayout(live);
    auto *top = new QHBoxLayout;
    top->addWidget(styledLabel(QStringLiteral("#%1").arg(part.index + 1), AppTypography::headingSmall()));
    auto *texts = new QVBoxLayout;
    QStringList names;
    for (const WaiterOrderItem &item : o.items) names.push_back(item.displayName());
    QLabel *lines = styledLabel(names.join(QStringLiteral(" , ")), AppTypography::bodyMedium());
    lines->setWordWrap(true);
    texts->addWidget(lines);
    QLabel *figures = styledLabel(liveFigures(o, DateTime::now()), AppTypography::bodySmall());
    // refresh() finds the label by this exact name to renew the age, so the two strings must stay
    // equal.
    figures->setObjectName(QStringLiteral("historyLive.figures"));
    texts->addWidget(figures);
    top->addLayout(texts, 1);
    auto *liveMark = new QHBoxLayout;
    liveMark->setSpacing(4);
    liveMark->addWidget(pulsingDot(AppColors::error(), 8));
    liveMark->addWidget(styledLabel(QStringLiteral("LIVE"), AppTypography::label()));
    top->addLayout(liveMark);
    layout->addLayout(top);
    auto *stages = new StageCard;
    stages->setStages(stageRows(o.status), stageProgress(o.status), historyProgressLabel(o.status));
    layout->addWidget(stages);
    // The label is optional, and a status without one leaves the line out altogether.
    if (const auto eta = historyEtaLabel(o.status))
        layout->addWidget(iconLine(Icon::schedule, *eta, AppTypography::label(), AppColors::textPrimary()), 0,
                          Qt::AlignHCenter);
    // A missing address and an empty one both mean that the card gets no player.
    if (o.voiceRecordingUrl && !o.voiceRecordingUrl->isEmpty())
        layout->addWidget(new waiter::VoiceNotePlayer(*o.voiceRecordingUrl, o.voiceRecordingDurationMs, false,
                                                      QStringLiteral("waiter voice")));
    return live;
}

// Recognises the closing row by its label text alone. If seatTotals() worded that label
// differently, the row would lose both its larger type and the object name it is found by.
QWidget *OrderHistoryTab::totalLine(const QString &label, const QString &amountText) {
    auto *box = new QWidget;
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    const bool grand = label == QLatin1String("Grand Total");
    line->addWidget(styledLabel(label, grand ? AppTypography::headingSmall() : AppTypography::bodySmall()));
    line->addStretch(1);
    QLabel *amount = styledLabel(amountText, grand ? AppTypography::headingSmall() : AppTypography::bodySmall());
    if (grand) amount->setObjectName(names::kHistoryGrandTotal);
    line->addWidget(amount);
    return box;
}

// Reads the orders at the moment of the tap and filters them as refresh() does, so the bill covers
// the same selection as the list. The empty check comes before the haptic, so a tap with nothing
// to bill does nothing.
void OrderHistoryTab::viewBill() {
    const std::vector<WaiterOrder> shown =
        shownSeatOrders(waiter::servedList(watcher_->read(tableSeatHistoryProvider(TableSeat{table_, seat_}))));
    if (shown.empty()) return;
    haptics::mediumImpact();
    SeatBillSheet::open(this, watcher_->container(), shown, table_, seat_);
}

}  // namespace features::waiter_tablet
