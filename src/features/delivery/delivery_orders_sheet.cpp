/*
 * Builds and runs the delivery desk's sheet: one page holds the handler list and the searchable
 * order list, the other a single handler's detail. The switch, chips, search, taps on a handler
 * and provider changes all lead to refresh, which reads the lists again and fills the page to
 * show. Order rows are kept by order id in rows_ and move between the order list and the detail
 * instead of being rebuilt. A repeating timer renews only the rows' time texts, and a change of
 * width moves the switch and the search head between two layouts.
 */
#include "features/delivery/delivery_orders_sheet.h"

#include "core/region/region_config.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/clock.h"
#include "core/utils/number_format.h"
#include "core/widgets/app_button.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/chips.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/segmented_switch.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/delivery/delivery_providers.h"
#include "features/delivery/desk_flows.h"
#include "features/delivery/object_names.h"
#include "features/delivery/widgets/order_columns.h"
#include "features/delivery/widgets/order_row.h"
#include "features/settings/settings_notifier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace features::delivery {

namespace {

const QString kTag = QStringLiteral("deliveryDesk");
constexpr int64_t kRefreshMs = 30'000;
// From this width on (a till's) the heading, the switch, the search and the chips share a line.
constexpr int kWideFrom = 1100;
constexpr int kWideSwitchWidth = 360;

// The caller fills the list through the column reference after the call; the scroll area owns the
// inner widget. The deep bottom margin lets the last row scroll clear of the lower edge.
QScrollArea *scrolling(QVBoxLayout *&column) {
    auto *inner = new QWidget;
    column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 90);
    column->setSpacing(8);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inner);
    return scroll;
}

// The order cards' list: the cards in columns under a line for the empty text.
QScrollArea *scrollingCards(OrderColumns *&cards, QVBoxLayout *&column) {
    QScrollArea *scroll = scrolling(column);
    cards = new OrderColumns;
    column->addWidget(cards);
    // The stretch takes up spare height, so a few cards stay at the top instead of spreading out.
    column->addStretch(1);
    return scroll;
}

QLabel *centred(const QString &text) {
    QLabel *label = styledLabel(text, AppTypography::bodyMedium());
    label->setAlignment(Qt::AlignCenter);
    label->setProperty("tone", QStringLiteral("secondary"));
    return label;
}

// Hands the value label back through the reference, because only that text changes later; the
// caption is fixed here.
QWidget *stat(const QString &label, QLabel *&value, const QColor &color) {
    auto *tile = new QFrame;
    tile->setProperty("card", true);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(10, 8, 10, 8);
    QLabel *top = styledLabel(label, AppTypography::bodySmall());
    top->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    value = styledLabel(QString(), AppTypography::priceSmall());
    value->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(color.name()));
    column->addWidget(top);
    column->addWidget(value);
    return tile;
}

}  // namespace

DeliveryOrdersSheet::DeliveryOrdersSheet(state::ProviderContainer &container) {
    setObjectName(names::kOrdersSheet);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 4, 16, 8);
    layout->setSpacing(8);
    pages_ = new QStackedWidget;

    // Main view.
    auto *main = new QWidget;
    mainColumn_ = new QVBoxLayout(main);
    mainColumn_->setContentsMargins(0, 0, 0, 0);
    mainColumn_->setSpacing(8);
    titleRow_ = new QHBoxLayout;
    titleRow_->setSpacing(8);
    titleRow_->addWidget(Icon::label(Icon::deliveryDining, AppColors::neonGreen(), 26));
    titleRow_->addWidget(styledLabel(QStringLiteral("Delivery · today"), AppTypography::headingSmall()), 1);
    mainColumn_->addLayout(titleRow_);
    toggle_ = new SegmentedSwitch({QStringLiteral("By delivery boy"), QStringLiteral("All orders")});
    toggle_->setObjectName(names::kOrdersToggle);
    toggle_->segment(0)->setObjectName(names::kOrdersByBoy);
    toggle_->segment(1)->setObjectName(names::kOrdersAll);
    // view_ holds the choice, and refresh brings both the switch and the stacked views in line
    // with it.
    connect(toggle_, &SegmentedSwitch::currentChanged, this, [this](int index) {
        view_ = index;
        refresh();
    });
    mainColumn_->addWidget(toggle_);
    auto *views = new QStackedWidget;
    views->setObjectName(QStringLiteral("deliveryOrders.views"));
    views->addWidget(scrolling(handlers_));
    // Takes one callback that makes a row and one that refills it. Both go through fillHandlerRow,
    // so a new row and an updated one can't show different things. The cast in the second relies
    // on makeHandlerRow being the only source of these rows.
    handlerRows_ = std::make_unique<HandlerRows>(
        handlers_,
        [this](const HandlerLine &line) {
            QPushButton *button = makeHandlerRow(line.row.key);
            fillHandlerRow(button, line);
            return button;
        },
        [this](QWidget *button, const HandlerLine &line) { fillHandlerRow(static_cast<QPushButton *>(button), line); });
    // With no rows the two stretches centre the empty text; below rows they share the space left.
    handlers_->addStretch(1);
    noHandlers_ = centred(QStringLiteral("No deliveries completed today"));
    handlers_->addWidget(noHandlers_);
    handlers_->addStretch(1);

    auto *all = new QWidget;
    allColumn_ = new QVBoxLayout(all);
    allColumn_->setContentsMargins(0, 0, 0, 0);
    allColumn_->setSpacing(8);
    allHead_ = new QWidget;
    // A plain QBoxLayout, because arrange later flips its direction between a column and a line.
    auto *head = new QBoxLayout(QBoxLayout::TopToBottom, allHead_);
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(8);
    search_ = new QLineEdit;
    search_->setObjectName(names::kOrdersSearch);
    search_->setPlaceholderText(QStringLiteral("Order # / name / phone…"));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, [this] { refresh(); });
    head->addWidget(search_);
    chips_ = new ChipRow;
    // Chips are added in kChipOrder's order, so a chip's index is also the index of its filter;
    // the selection handler and showOrders rely on that. The object name uses the filter's own
    // value, so reordering the chips doesn't rename them.
    for (std::size_t i = 0; i < kChipOrder.size(); ++i) {
        Chip *chip = chips_->addChip(filterLabel(kChipOrder[i]), 0);
        chip->setObjectName(names::ordersFilter(int(kChipOrder[i])));
    }
    connect(chips_, &ChipRow::selected, this, [this](int index) {
        filter_ = kChipOrder[std::size_t(index)];
        refresh();
    });
    head->addWidget(chips_);
    allColumn_->addWidget(allHead_);
    QVBoxLayout *allList = nullptr;
    allColumn_->addWidget(scrollingCards(orderRows_, allList), 1);
    empty_ = centred(QString());
    empty_->setObjectName(names::kOrdersEmpty);
    // Put at the top, above the cards, and shown by showOrders only when no order matches.
    allList->insertWidget(0, empty_);
    empty_->hide();
    views->addWidget(all);
    mainColumn_->addWidget(views, 1);
    pages_->addWidget(main);

    // A handler's detail.
    auto *detail = new QWidget;
    auto *detailColumn = new QVBoxLayout(detail);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(8);
    auto *detailHead = new QHBoxLayout;
    // Clearing the key is enough: refresh then falls through to the main page, on the view that
    // was last chosen.
    auto *back = new IconButton(Icon::arrowBack, QStringLiteral("Back"), [this] {
        opened_.reset();
        refresh();
    });
    back->setObjectName(names::kOrdersBack);
    detailHead->addWidget(back);
    detailHead->addWidget(Icon::label(Icon::deliveryDining, AppColors::neonGreen(), 24));
    detailName_ = styledLabel(QString(), AppTypography::headingSmall());
    // The name is data, and a QLabel left to detect the format itself would render markup found in
    // it.
    detailName_->setTextFormat(Qt::PlainText);
    detailHead->addWidget(detailName_, 1);
    detailCount_ = styledLabel(QString(), AppTypography::bodyMedium());
    detailHead->addWidget(detailCount_);
    detailColumn->addLayout(detailHead);
    auto *stats = new QHBoxLayout;
    stats->addWidget(stat(QStringLiteral("Cash"), cash_, AppColors::veg()), 1);
    stats->addWidget(stat(QStringLiteral("Card"), card_, AppColors::blue()), 1);
    stats->addWidget(stat(QStringLiteral("Total"), total_, AppColors::neonGreen()), 1);
    detailColumn->addLayout(stats);
    // Created without text or action; showDetail sets both for the handler being shown.
    verify_ = AppButton::primary(QString());
    verify_->setObjectName(names::kOrdersVerify);
    verify_->setFillWidth();
    detailColumn->addWidget(verify_);
    detailColumn->addWidget(styledLabel(QStringLiteral("DELIVERIES"), AppTypography::label()));
    QVBoxLayout *detailList = nullptr;
    detailColumn->addWidget(scrollingCards(detailRows_, detailList), 1);
    pages_->addWidget(detail);
    layout->addWidget(pages_, 1);

    // refresh uses watcher_ as well as the widgets built above, so the watcher comes after them
    // and nothing earlier in the constructor may trigger a refresh.
    watcher_ = new state::ProviderWatcher(
        this, [this] { refresh(); }, container);
    watcher_->rebuild();
    timer_ = Clock::instance().schedule(kRefreshMs, [this] { tick(); });
}

DeliveryOrdersSheet::~DeliveryOrdersSheet() {
    // The timer's callback captures this, so it must not fire after the sheet is gone.
    if (timer_) Clock::instance().cancel(timer_);
}

void DeliveryOrdersSheet::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrange(width());
}

void DeliveryOrdersSheet::arrange(int width) {
    const bool wide = width >= kWideFrom;
    // Resizing within one layout changes nothing; widgets move only when the width crosses the
    // limit. 1099 is narrow, 1100 is wide.
    if (wide == wide_) return;
    wide_ = wide;
    auto *head = static_cast<QBoxLayout *>(allHead_->layout());
    // Each widget is removed from both of its possible homes. Qt ignores a removal from a layout
    // that doesn't hold the widget, so there's no need to know where it was.
    mainColumn_->removeWidget(toggle_);
    titleRow_->removeWidget(toggle_);
    allColumn_->removeWidget(allHead_);
    titleRow_->removeWidget(allHead_);
    if (wide) {
        // The title keeps its natural width; the search and the chips take what is left.
        titleRow_->setStretch(1, 0);
        toggle_->setFixedWidth(kWideSwitchWidth);
        titleRow_->addWidget(toggle_);
        head->setDirection(QBoxLayout::LeftToRight);
        // The search gets about one share of the spare width and the chips two: of 600 pixels,
        // roughly 200 and 400.
        head->setStretch(0, 1);
        head->setStretch(1, 2);
        titleRow_->addWidget(allHead_, 1);
    } else {
        // Item 1 is the title label, which takes the free width again now that the switch and the
        // head leave its row.
        titleRow_->setStretch(1, 1);
        // setFixedWidth set both the minimum and the maximum, so both have to be undone.
        toggle_->setMinimumWidth(0);
        toggle_->setMaximumWidth(QWIDGETSIZE_MAX);
        // Index 1 is the place between the title row and the views, where the constructor first
        // put it.
        mainColumn_->insertWidget(1, toggle_);
        head->setDirection(QBoxLayout::TopToBottom);
        head->setStretch(0, 0);
        head->setStretch(1, 0);
        allColumn_->insertWidget(0, allHead_);
    }
    // The search head's visibility depends on wide_, so it has to be worked out again after the
    // move.
    refresh();
}

void DeliveryOrdersSheet::tick() {
    // The timer fires once per schedule, so each tick books the next.
    timer_ = Clock::instance().schedule(kRefreshMs, [this] { tick(); });
    for (OrderRow *row : std::as_const(rows_)) row->refreshTime();
}

void DeliveryOrdersSheet::refresh() {
    const Orders &open = watcher_->watch(todaysDeliveryOrdersProvider);
    const Orders &cancelled = watcher_->watch(todaysCancelledDeliveriesProvider);
    // "All orders" also finds the day's cancelled orders, newest first among the rest.
    Orders today = open;
    if (!cancelled.empty()) {
        today.insert(today.end(), cancelled.begin(), cancelled.end());
        // Sorted only when cancelled orders were merged in; otherwise the provider's own order
        // stands. Equal times keep the open orders before the cancelled ones.
        std::stable_sort(today.begin(), today.end(), [](const WaiterOrder &a, const WaiterOrder &b) {
            return a.createdAt.microsecondsSinceEpoch() > b.createdAt.microsecondsSinceEpoch();
        });
    }
    const std::vector<DeliveryBoyToday> &handlers = watcher_->watch(deliveryBoysTodayProvider);
    // Rows of orders no longer in any list go; the others follow their order.
    QHash<QString, const WaiterOrder *> known;
    // The map points into today and handlers, so neither may change until the loop over rows_ is
    // done. For an id found in both, the handlers' copy replaces the first.
    for (const WaiterOrder &order : today) known.insert(order.id, &order);
    for (const DeliveryBoyToday &row : handlers)
        for (const WaiterOrder &order : row.orders) known.insert(order.id, &order);
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (!known.contains(it.key())) {
            // deleteLater keeps the widget until control is back in the event loop, in case the
            // refresh began in that row's own handler. The entry goes at once, so placeRows can't
            // pick the dying row up.
            it.value()->deleteLater();
            it = rows_.erase(it);
        } else {
            // Hidden rows are updated too, so a row is already current when placeRows shows it
            // again.
            it.value()->setOrder(*known.value(it.key()));
            ++it;
        }
    }
    // If the opened handler has no row any more, the main page is shown instead. The key is kept,
    // so the detail comes back should the handler return in a later refresh.
    if (opened_) {
        for (const DeliveryBoyToday &row : handlers) {
            if (row.key != *opened_) continue;
            showDetail(row);
            return;
        }
    }
    pages_->setCurrentIndex(0);
    if (toggle_->currentIndex() != view_) toggle_->setCurrentIndex(view_);
    auto *views = findChild<QStackedWidget *>(QStringLiteral("deliveryOrders.views"));
    views->setCurrentIndex(view_);
    // In the narrow layout the head sits inside the all-orders view and is hidden along with it.
    // In the wide one it sits in the title row, so it has to be hidden here while the handlers are
    // shown.
    allHead_->setVisible(!wide_ || view_ == 1);
    if (view_ == 0)
        showHandlers(handlers);
    else
        showOrders(today);
}

void DeliveryOrdersSheet::showHandlers(const std::vector<DeliveryBoyToday> &rows) {
    // A row per handler, kept and set in place, so the focused one keeps its focus.
    const QString country = watcher_->watch(settingsProvider)->country;
    std::vector<std::pair<QString, HandlerLine>> lines;
    lines.reserve(rows.size());
    for (const DeliveryBoyToday &row : rows) lines.emplace_back(row.key, HandlerLine{row, country});
    handlerRows_->sync(lines);
    noHandlers_->setVisible(rows.empty());
}

void DeliveryOrdersSheet::fillHandlerRow(QPushButton *button, const HandlerLine &line) {
    const DeliveryBoyToday &row = line.row;
    const RegionConfig &region = RegionConfig::fromCountry(line.country);
    // The child names must match those given in makeHandlerRow, since the lookups are used without
    // a null check.
    button->findChild<QLabel *>(QStringLiteral("name"))->setText(row.name);
    button->findChild<QLabel *>(QStringLiteral("figures"))
        ->setText(QStringLiteral("%1 deliveries · Cash %2 · Card %3")
                      .arg(row.summary.count)
                      .arg(region.money(row.summary.cash), region.money(row.summary.card)));
    // Under the figures, so that a phone's width keeps the whole of both.
    const bool toVerify = row.cashToVerify > 0;
    auto *badge = button->findChild<Pill *>(QStringLiteral("badge"));
    badge->setText(toVerify ? region.money(row.cashToVerify) + QStringLiteral(" cash to verify")
                            : QStringLiteral("All cash verified"));
    const QString tone = toVerify ? QStringLiteral("warning") : QString();
    // The tone property serves as the record of the last tone set, so an unchanged badge isn't
    // styled again.
    if (badge->property("tone").toString() != tone) badge->setTone(tone);
    // A QPushButton sizes itself by its own text and icon, not by a layout placed inside it.
    // Without this minimum the card's lines would be squeezed into a normal button's height.
    button->setMinimumHeight(button->layout()->sizeHint().height());
}

QPushButton *DeliveryOrdersSheet::makeHandlerRow(const QString &key) {
    auto *button = new QPushButton;
    button->setObjectName(names::handlerRow(key));
    button->setProperty("card", true);
    auto *line = new QHBoxLayout(button);
    line->setContentsMargins(12, 10, 12, 10);
    auto *texts = new QVBoxLayout;
    line->addWidget(Icon::label(Icon::person, AppColors::textSecondary(), 24));
    QLabel *name = styledLabel(QString(), AppTypography::bodyLarge());
    name->setObjectName(QStringLiteral("name"));
    name->setTextFormat(Qt::PlainText);
    QLabel *figures = styledLabel(QString(), AppTypography::bodySmall());
    figures->setObjectName(QStringLiteral("figures"));
    figures->setProperty("tone", QStringLiteral("secondary"));
    texts->addWidget(name);
    texts->addWidget(figures);
    auto *badge = new Pill(QString());
    badge->setObjectName(QStringLiteral("badge"));
    texts->addWidget(badge, 0, Qt::AlignLeft);
    line->addLayout(texts, 1);
    line->addWidget(Icon::label(Icon::chevronRight, AppColors::textSecondary(), 24));
    // Presses on the labels and icons then reach the button. This has to follow addLayout, which
    // makes the texts children of the button; run earlier, the search would miss them.
    for (QWidget *w : button->findChildren<QWidget *>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Only the key is captured, not the row, so refresh opens the handler with the figures of that
    // moment.
    connect(button, &QPushButton::clicked, this, [this, key] {
        opened_ = key;
        refresh();
    });
    return button;
}

void DeliveryOrdersSheet::showDetail(const DeliveryBoyToday &row) {
    pages_->setCurrentIndex(1);
    const RegionConfig &region = RegionConfig::fromCountry(watcher_->watch(settingsProvider)->country);
    detailName_->setText(row.name);
    detailCount_->setText(QStringLiteral("%1 deliveries").arg(row.summary.count));
    cash_->setText(region.money(row.summary.cash));
    card_->setText(region.money(row.summary.card));
    total_->setText(region.money(row.summary.collected));
    if (row.cashToVerify > 0) {
        verify_->setLabel(QStringLiteral("Verify cash · ") + region.money(row.cashToVerify));
        verify_->setEnabled(true);
        // The action holds a copy of the row on display, so the amount confirmed is the one on the
        // button. Each refresh of the detail replaces it.
        verify_->setAction([this, row] { verify(row); });
    } else {
        verify_->setLabel(QStringLiteral("Cash verified"));
        verify_->setEnabled(false);
        // Drops the action left from an earlier row, which still holds that row's orders and
        // amount.
        verify_->setAction({});
    }
    placeRows(detailRows_, row.orders);
}

void DeliveryOrdersSheet::showOrders(const Orders &today) {
    // Counted over the whole day, before the search is applied: a chip may say 5 while the search
    // leaves one card.
    for (int i = 0; i < chips_->count(); ++i) chips_->chip(i)->setCount(countFor(today, kChipOrder[std::size_t(i)]));
    // Finds the chip for filter_; the first chip is selected if the filter has none.
    int selected = 0;
    for (std::size_t i = 0; i < kChipOrder.size(); ++i)
        if (kChipOrder[i] == filter_) selected = int(i);
    if (chips_->selectedIndex() != selected) chips_->setSelectedIndex(selected);
    Orders shown;
    for (const WaiterOrder &order : today)
        if (matchesFilter(order, filter_) && matchesSearch(order, search_->text())) shown.push_back(order);
    placeRows(orderRows_, shown);
    // The text depends on the filter alone, so it's the same when the search is what left the list
    // empty.
    empty_->setText(emptyText(filter_));
    empty_->setVisible(shown.empty());
}

void DeliveryOrdersSheet::placeRows(OrderColumns *into, const Orders &orders) {
    // A row placed again is not hidden on the way, so a focused one keeps its focus; only the
    // rows left out are hidden.
    QList<QWidget *> cards;
    for (const WaiterOrder &order : orders) {
        // For an unknown id, operator[] adds a null entry and the next line fills it through the
        // reference. A row is thus built once per order and reused until refresh drops it.
        OrderRow *&row = rows_[order.id];
        if (!row) row = new OrderRow(order, watcher_->container());
        cards.append(row);
    }
    // The two lists share the same row widgets, and a widget can sit in only one of them, so the
    // other list gives its cards up before this one takes them.
    OrderColumns *other = into == orderRows_ ? detailRows_ : orderRows_;
    QList<QWidget *> out = other->setCards({});
    out += into->setCards(cards);
    // A row that moves from one list to the other is in both out and cards. The check keeps it
    // visible, and only rows with no place now are hidden.
    for (QWidget *w : std::as_const(out))
        if (!cards.contains(w)) w->hide();
}

void DeliveryOrdersSheet::verify(const DeliveryBoyToday &row) {
    // The task keeps a pointer to this region across its waits, so the object that fromCountry
    // returns must outlive the dialog.
    const RegionConfig &region = RegionConfig::fromCountry(watcher_->read(settingsProvider)->country);
    // The row is captured by value, so a refresh while the dialog is open can't change the amount
    // or the orders being confirmed.
    widgets::start(this, kTag, [this, row, region = &region]() -> QCoro::Task<> {
        ConfirmText text;
        text.title = QStringLiteral("Verify cash?");
        text.message = QStringLiteral("Confirm you received %1 cash from %2 (%3 order(s)).")
                           .arg(region->money(row.cashToVerify), row.name)
                           .arg(row.cashOrders);
        text.confirmLabel = QStringLiteral("Verify");
        // Declining ends the task here, before anything is written.
        if (!co_await widgets::bound(this, showConfirmDialog(this, text))) co_return;
        // The result is the number of orders that failed, so 0 means the whole row went through.
        // With 1 failure out of 3 the message speaks of 1 order, not 3.
        const int failed = co_await widgets::bound(this, verifyHandlerCash(watcher_->container(), row));
        SnackBarMessage m;
        if (failed == 0) {
            m.text = QStringLiteral("Cash verified for ") + row.name;
        } else {
            m.text = QStringLiteral("Could not verify %1 — try again.")
                         .arg(fmt::counted(failed, QStringLiteral("order"), QStringLiteral("orders")));
            m.tone = SnackBarMessage::Tone::error;
        }
        showSnackBar(this, std::move(m));
    });
}

QCoro::Task<> showDeliveryOrdersSheet(QWidget *from, state::ProviderContainer &container) {
    // Without a widget to open from, the task completes at once and no sheet is built.
    if (!from) co_return;
    auto *sheet = new DeliveryOrdersSheet(container);
    // A till gives the desk its whole width, so the cards stand side by side.
    BottomSheet *route = openBottomSheet(from, sheet, SheetOptions{0.78, true, 0});
    // Waiting here lets a caller await the task to learn when the sheet is done.
    co_await route->result();
}

}  // namespace features::delivery
