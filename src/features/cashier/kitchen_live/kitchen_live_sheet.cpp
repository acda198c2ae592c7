/*
 * Shows the live kitchen board and the day's orders in one sheet, and starts the editing or
 * cancelling of an order from its card. Changes of provider data, size, tab, chip or search all
 * end in refresh(), which reads the providers, picks the view and hands the lists to showBoard()
 * or showOrders(). The timer goes past it and only ticks the columns. Board columns come from a
 * cache keyed by generation_ and the gate, and order cards are kept in cards_, so a refresh
 * rebuilds only what changed.
 */
#include "features/cashier/kitchen_live/kitchen_live_sheet.h"

#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/number_format.h"
#include "core/utils/result.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/chips.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/price_text.h"
#include "core/widgets/responsive_layout.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/cashier/kitchen_live/object_names.h"
#include "features/cashier/order/cancel_flow.h"
#include "features/cashier/order_edit/edit_order_sheet.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/kitchen/kitchen_providers.h"
#include "features/kitchen/widgets/kitchen_column.h"
#include "features/settings/settings_notifier.h"
#include "features/void_confirm/void_confirm_dialog.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter/waiter_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace features::cashier {

namespace names = kitchen_live_names;
using features::kitchen::KitchenColumn;

namespace {

constexpr int kTickMs = 1'000;
// In pixels of the stack's width: at 720 the three columns stand side by side, at 719 they become
// sections of the scrolling list.
constexpr int kWideBoard = 720;

QLabel *coloured(const QString &text, const TextStyle &style, const QColor &colour) {
    QLabel *label = styledLabel(text, style);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(colour)));
    return label;
}

// A small text of a card that wraps in a phone's narrow column.
QLabel *wrapped(const QString &text, const TextStyle &style) {
    QLabel *label = styledLabel(text, style);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// Builds both pages once and in full; later refreshes only change, show, hide or move what is
// here, apart from the order cards.
KitchenLiveSheet::KitchenLiveSheet(state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent),
      watcher_(new state::ProviderWatcher(
          this, [this] { refresh(); }, container)) {
    setObjectName(names::sheet);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 4, 16, 12);
    layout->setSpacing(10);

    auto *header = new QHBoxLayout;
    icon_ = Icon::label(Icon::soupKitchen, AppColors::neonGreen(), 28);
    header->addWidget(icon_);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    title_ = styledLabel(QString(), AppTypography::headingSmall());
    title_->setObjectName(names::title);
    subtitle_ = styledLabel(QString(), AppTypography::bodySmall());
    subtitle_->setObjectName(names::subtitle);
    subtitle_->setProperty("tone", QStringLiteral("secondary"));
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    header->addLayout(texts, 1);
    header->addWidget(sheetCloseButton(this, names::close));
    layout->addLayout(header);

    toggle_ = new QWidget;
    toggle_->setObjectName(names::toggle);
    auto *tabs = new QHBoxLayout(toggle_);
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(6);
    tabLive_ = new Chip(QStringLiteral("Live Kitchen"));
    tabLive_->setObjectName(names::tabLive);
    tabOrders_ = new Chip(QStringLiteral("Orders"));
    tabOrders_->setObjectName(names::tabOrders);
    for (QPushButton *tab : {tabLive_, tabOrders_}) {
        tab->setCheckable(true);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        tabs->addWidget(tab, 1);
    }
    // Qt toggles a checkable button on each click, so clicking the chosen tab would uncheck it.
    // setView() refreshes even then, and refresh() sets both tabs from view_ again.
    connect(tabLive_, &QPushButton::clicked, this, [this] { setView(View::live); });
    connect(tabOrders_, &QPushButton::clicked, this, [this] { setView(View::orders); });
    layout->addWidget(toggle_);

    stack_ = new QStackedWidget;
    layout->addWidget(stack_, 1);

    // The board: three columns side by side when wide, else the non-empty ones as sections of
    // one scrolling list. The same three columns move between the two.
    board_ = new QWidget;
    board_->setObjectName(names::board);
    auto *boardLayout = new QVBoxLayout(board_);
    boardLayout->setContentsMargins(0, 0, 0, 0);
    boardEmpty_ = styledLabel(QStringLiteral("No live kitchen orders"), AppTypography::bodyLarge());
    boardEmpty_->setObjectName(names::boardEmpty);
    boardEmpty_->setAlignment(Qt::AlignCenter);
    boardLayout->addWidget(boardEmpty_, 1);
    wideBoard_ = new QWidget;
    wideRow_ = new QHBoxLayout(wideBoard_);
    wideRow_->setContentsMargins(0, 0, 0, 0);
    wideRow_->setSpacing(8);
    narrowBoard_ = new QScrollArea;
    auto *narrowScroll = static_cast<QScrollArea *>(narrowBoard_);
    narrowScroll->setWidgetResizable(true);
    narrowScroll->setFrameShape(QFrame::NoFrame);
    narrowScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *narrowContent = new QWidget;
    narrowList_ = new QVBoxLayout(narrowContent);
    narrowList_->setContentsMargins(0, 0, 0, 0);
    narrowList_->setSpacing(8);
    // Has to stay last: showBoard() inserts the columns at 0 to 2, ahead of it, so they gather at
    // the top.
    narrowList_->addStretch(1);
    narrowScroll->setWidget(narrowContent);
    // Index 0 is new, 1 cooking and 2 ready, in these arrays as in columns_ and in the lists of
    // showBoard().
    const QString columnNames[3] = {names::columnNew, names::columnCooking, names::columnReady};
    const QString titles[3] = {QStringLiteral("NEW"), QStringLiteral("COOKING"), QStringLiteral("READY")};
    const QColor colours[3] = {kNewColour, kCookingColour, kReadyColour};
    for (int i = 0; i < 3; ++i) {
        columns_[i] = new KitchenColumn(columnNames[i], titles[i], std::nullopt, colours[i], watcher_->container());
        columns_[i]->setEmptyNote(false);  // an empty column shows its header alone
        wideRow_->addWidget(columns_[i], 1);
    }
    // Records where the loop above put the columns; showBoard() moves them only when the wanted
    // layout differs from this.
    boardWide_ = true;
    boardLayout->addWidget(wideBoard_, 1);
    boardLayout->addWidget(narrowBoard_, 1);
    stack_->addWidget(board_);

    // The day's orders: type chips with counts, the search, the grid of cards.
    auto *ordersPage = new QWidget;
    ordersPage->setObjectName(names::orders);
    auto *orders = new QVBoxLayout(ordersPage);
    orders->setContentsMargins(0, 0, 0, 0);
    orders->setSpacing(8);
    chips_ = new ChipRow;
    chips_->setObjectName(names::chips);
    // Empty lists are enough here: labels, values and colours are fixed, and showOrders() puts the
    // real counts in later.
    for (const TypeChip &chip : typeChips({}, {})) {
        // The chosen chip is tinted with the colour of its type.
        QColor tint = chip.colour;
        // 36 of 255 is about 14 percent opacity. HexArgb below carries the alpha into the style
        // sheet, where a plain name() would drop it.
        tint.setAlpha(36);
        chips_->addChip(chip.label, 0)
            ->setStyleSheet(QStringLiteral("QPushButton:checked { background: %1; color: %2; border-color: %2; }")
                                .arg(tint.name(QColor::HexArgb), chip.colour.name()));
    }
    chips_->setSelectedIndex(0);
    connect(chips_, &ChipRow::selected, this, [this](int index) {
        // Translates the position back into a filter value. "All" has an empty value, so choosing
        // it clears the filter.
        const auto chips = typeChips({}, {});
        if (index >= 0 && index < int(chips.size())) setTypeFilter(chips[index].value);
    });
    orders->addWidget(chips_);
    search_ = new AppTextField(QString(), QStringLiteral("Search order # / name / item"));
    search_->setObjectName(names::search);
    search_->field()->setObjectName(names::search + QStringLiteral(".input"));
    clear_ = new QPushButton;
    clear_->setObjectName(names::searchClear);
    clear_->setIcon(Icon::icon(Icon::close, AppColors::textSecondary(), 20));
    clear_->setToolTip(QStringLiteral("Clear"));
    clear_->setFlat(true);
    clear_->hide();
    search_->setSuffix(clear_);
    // Clears only the field; query_ follows through the textChanged handler below.
    connect(clear_, &QPushButton::clicked, this, [this] { search_->setText(QString()); });
    connect(search_, &AppTextField::textChanged, this, [this](const QString &text) {
        query_ = text;
        refresh();
    });
    orders->addWidget(search_);
    ordersEmpty_ = styledLabel(QString(), AppTypography::bodyLarge());
    ordersEmpty_->setObjectName(names::ordersEmpty);
    // The message quotes the search text, which must not be read as markup.
    ordersEmpty_->setTextFormat(Qt::PlainText);
    ordersEmpty_->setAlignment(Qt::AlignCenter);
    orders->addWidget(ordersEmpty_, 1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_ = new QWidget;
    auto *gridRow = new QHBoxLayout(grid_);
    gridRow->setContentsMargins(0, 0, 0, 0);
    gridRow->setSpacing(10);
    // Taken by reference, so the new layouts land in gridColumns_ itself. All three exist even on
    // a phone, where the third stays without cards, and the stretch at each end keeps the cards at
    // the top.
    for (QVBoxLayout *&stack : gridColumns_) {
        stack = new QVBoxLayout;
        stack->setSpacing(10);
        stack->addStretch(1);
        gridRow->addLayout(stack, 1);
    }
    scroll->setWidget(grid_);
    orders->addWidget(scroll, 1);
    stack_->addWidget(ordersPage);

    // A new active list (not a repaint) is what recomputes the board's columns.
    watcher_->listen(
        features::waiter::activeOrdersStreamProvider,
        state::Listener<features::waiter::LiveOrders>([this](const auto *, const auto &) { ++generation_; }));
    // The first fill. It comes after the widgets, because refresh() sets texts and visibility on
    // them, and after the listener that counts the generations.
    watcher_->rebuild();
    // Covers one tick only; tick() schedules the next and stores its handle here again.
    timer_ = Clock::instance().schedule(kTickMs, [this] { tick(); });
}

KitchenLiveSheet::~KitchenLiveSheet() {
    // The pending callback holds this sheet's pointer, so it must not outlive the sheet.
    if (timer_) Clock::instance().cancel(timer_);
}

void KitchenLiveSheet::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    refresh();  // wide or narrow board, two or three card columns; the columns stay cached
}

// With the gate off there is no board, and the orders show whatever tab was chosen. view_ is left
// alone, so the chosen tab is back when the gate turns on again.
KitchenLiveSheet::View KitchenLiveSheet::shownView() const {
    return gateOn_ ? view_ : View::orders;
}

void KitchenLiveSheet::setView(View view) {
    view_ = view;
    refresh();
}

void KitchenLiveSheet::setTypeFilter(std::optional<QString> filter) {
    typeFilter_ = std::move(filter);
    refresh();
}

void KitchenLiveSheet::tick() {
    // Scheduled ahead of the early return, so the ticking goes on idly in the Orders view and
    // needs no restart when the board comes back.
    timer_ = Clock::instance().schedule(kTickMs, [this] { tick(); });
    if (shownView() != View::live) return;
    ++ticks_;
    for (KitchenColumn *column : columns_) column->tick();
}

void KitchenLiveSheet::refresh() {
    using namespace features::waiter;
    // Every provider used here is watched before the view is chosen, so a change in one of them
    // leads to a refresh in either view.
    const KitchenGate gate = watcher_->watch(features::kitchen::kitchenDisplayGateProvider);
    const Orders &active = servedList(watcher_->watch(activeOrdersStreamProvider));
    const auto &closeTime = watcher_->watch(features::dayclose::businessDayStartProvider);
    // Stays empty until a day start is known, and sinceFloor() then keeps the whole list.
    const std::optional<DateTime> dayStart =
        closeTime.valueOrNull() ? *closeTime.valueOrNull() : std::optional<DateTime>();
    const Orders today = sinceFloor(servedList(watcher_->watch(todayOrdersStreamProvider)), dayStart);
    const Orders cancelled = sinceFloor(servedList(watcher_->watch(todayCancelledOrdersStreamProvider)), dayStart);

    // Set before shownView() is asked below, as that reads gateOn_.
    gateOn_ = gate.on;
    icon_->setText(Icon::glyph(gateOn_ ? Icon::soupKitchen : Icon::receiptLong));
    title_->setText(gateOn_ ? QStringLiteral("Kitchen · live") : QStringLiteral("Orders"));
    toggle_->setVisible(gateOn_);
    tabLive_->setChecked(view_ == View::live);
    tabOrders_->setChecked(view_ == View::orders);
    if (shownView() == View::live) {
        // Typing, resizing or switching tabs leaves generation_ as it is, so these refreshes reuse
        // the cached columns instead of filtering and sorting again.
        const BoardColumns &columns = cache_.columnsFor(active, generation_, gate);
        subtitle_->setText(QStringLiteral("%1 active").arg(columns.orderCount()));
        stack_->setCurrentIndex(0);
        showBoard(columns);
    } else {
        subtitle_->setText(fmt::counted(qsizetype(today.size()), QStringLiteral("order"), QStringLiteral("orders")));
        stack_->setCurrentIndex(1);
        showOrders(today, cancelled);
    }
}

void KitchenLiveSheet::showBoard(const BoardColumns &columns) {
    const Orders *lists[3] = {&columns.fresh, &columns.cooking, &columns.ready};
    const bool wide = stack_->width() >= kWideBoard;
    // The columns change their home only when the width crosses the limit. Adding one to the other
    // board's layout also gives it a new parent, and Qt hides a widget on such a change, so the
    // visibility is set in the last loop, after the move.
    if (wide != boardWide_) {
        boardWide_ = wide;
        for (int i = 0; i < 3; ++i) {
            if (wide) {
                narrowList_->removeWidget(columns_[i]);
                wideRow_->addWidget(columns_[i], 1);
            } else {
                wideRow_->removeWidget(columns_[i]);
                narrowList_->insertWidget(i, columns_[i]);
            }
            columns_[i]->setSection(!wide);
        }
    }
    // Exactly one of these three is visible: the note when no column has an order, otherwise the
    // board that fits the width.
    boardEmpty_->setVisible(columns.empty());
    wideBoard_->setVisible(!columns.empty() && wide);
    narrowBoard_->setVisible(!columns.empty() && !wide);
    for (int i = 0; i < 3; ++i) {
        columns_[i]->setOrders(*lists[i]);
        columns_[i]->setVisible(wide || !lists[i]->empty());  // the narrow list leaves empty columns out
    }
}

// Updates the chips, then reconciles the cards in three steps: reuse or build a card per shown
// order, drop the cards left over, and put the rest in their places in the grid.
void KitchenLiveSheet::showOrders(const Orders &today, const Orders &cancelled) {
    const auto chips = typeChips(today, cancelled);
    for (int i = 0; i < int(chips.size()) && i < chips_->count(); ++i) {
        chips_->chip(i)->setCount(chips[i].count);
        // Two empty optionals are equal, so "All" matches when no filter is set. A chip that is
        // already selected is not selected again.
        if (chips[i].value == typeFilter_ && chips_->selectedIndex() != i) chips_->setSelectedIndex(i);
    }
    // Looks at the raw query: a few spaces do not narrow the list, yet the button is there to
    // remove them.
    clear_->setVisible(!query_.isEmpty());
    const Orders shown = ordersShown(today, cancelled, typeFilter_, query_);
    ordersEmpty_->setVisible(shown.empty());
    ordersEmpty_->setText(emptyOrdersText(query_, typeFilter_));
    // A card per order, kept while the order stays as it was; a search, a new order or a new width
    // only moves the cards between the grid's columns.
    const bool tablet = ResponsiveLayout::isTablet(this);
    const bool reshaped = tablet != tablet_;
    tablet_ = tablet;
    QHash<QString, ShownCard> kept;
    for (const WaiterOrder &order : shown) {
        // take() removes the card from cards_, so what is left after the loop belongs to orders no
        // longer shown. With cards for A, B and C and the orders B and D, B is kept, D is built,
        // and A and C are dropped. An id without a card gives a default entry with no widget.
        ShownCard card = cards_.take(order.id);
        // The whole order is compared, not just its id. The buttons of a card hold their own copy
        // of the order, so keeping the card of a changed order would edit or cancel the old state.
        if (!card.widget || !(card.order == order)) {
            dropWidget(card.widget);
            card = ShownCard{orderCard(order), order};
        } else if (reshaped) {
            // Only kept cards need this; orderCard() shapes a new one itself.
            shapeCard(card.widget, tablet);
        }
        kept.insert(order.id, card);
    }
    for (const ShownCard &gone : std::as_const(cards_))
        dropWidget(gone.widget);
    cards_ = kept;
    const int columns = tablet ? 3 : 2;
    static_cast<QHBoxLayout *>(grid_->layout())->setStretch(2, tablet ? 1 : 0);  // a phone's grid has two
    // Counts the cards already put in each column, which is also the layout index for the next one
    // there. With three columns card 4 goes to column 1 at index 1; with two it goes to column 0
    // at index 2.
    int placed[3] = {0, 0, 0};
    for (int i = 0; i < int(shown.size()); ++i) {
        QWidget *card = cards_.value(shown[size_t(i)].id).widget;
        QVBoxLayout *stack = gridColumns_[i % columns];
        const int at = placed[i % columns]++;
        // A card already in place is not touched. indexOf() gives -1 for a new card or one
        // standing in another column; it is then taken out of whichever column holds it and
        // inserted ahead of the stretch.
        if (stack->indexOf(card) != at) {
            for (QVBoxLayout *other : gridColumns_) other->removeWidget(card);
            stack->insertWidget(at, card);
        }
        card->show();
    }
}

// Layouts are QObjects, so they are found by the object names orderCard() gives them, and the
// names must agree in both places. A part the card lacks, such as the buttons of a billed order,
// is skipped.
void KitchenLiveSheet::shapeCard(QWidget *card, bool tablet) {
    if (auto *head = card->findChild<QBoxLayout *>(QStringLiteral("cardHead")))
        head->setDirection(tablet ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (auto *actions = card->findChild<QBoxLayout *>(QStringLiteral("cardActions")))
        actions->setDirection(tablet ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    for (auto *line : card->findChildren<QBoxLayout *>(QStringLiteral("cardLine")))
        line->setDirection(tablet ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// Builds the complete card for one state of the order. It is never updated in place: showOrders()
// replaces it when the order changes and otherwise only turns its layouts.
QWidget *KitchenLiveSheet::orderCard(const WaiterOrder &order) {
    const CardFlags flags = cardFlags(order);
    const QColor colour = typeColour(order.orderType);
    auto *card = new QFrame;
    card->setObjectName(names::cardPrefix + order.id);
    card->setProperty("orderCard", true);
    card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // the grid's columns share the width
    // The property selector limits the border to the card itself. A bare QFrame rule would also
    // reach the labels inside, since QLabel is a QFrame.
    card->setStyleSheet(
        QStringLiteral("QFrame[orderCard=\"true\"] { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(cssColor(AppColors::surface()),
                 cssColor(flags.cancelled ? typeColour(kCancelledFilter) : AppColors::surfaceBorder())));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);

    // The type and number, then the state: beside them on a tablet, under them in a phone's column.
    auto *head = new QBoxLayout(QBoxLayout::LeftToRight);
    head->setObjectName(QStringLiteral("cardHead"));
    head->setSpacing(4);
    auto *number = new QHBoxLayout;
    number->addWidget(coloured(order.orderType.toUpper(), AppTypography::label(), colour));
    number->addWidget(styledLabel(QStringLiteral("#") + order.displayOrderNumber(), AppTypography::bodyLarge()));
    number->addStretch(1);
    head->addLayout(number, 1);
    QWidget *state = nullptr;
    // Tested before billed, because a cancelled order with a bill number carries both flags.
    if (flags.cancelled)
        state = new Pill(QStringLiteral("CANCELLED"), QStringLiteral("error"));
    else if (flags.billed)
        state = coloured(QStringLiteral("Billed"), AppTypography::label(), AppColors::neonGreen());
    else
        state = coloured(OrderStatusExt::label(order.status), AppTypography::label(), AppColors::textMuted());
    head->addWidget(state, 0, Qt::AlignLeft | Qt::AlignVCenter);
    column->addLayout(head);

    if (const QString where = whereLine(order); !where.isEmpty()) {
        // One line cut with an ellipsis; the whole line is its tooltip.
        auto *line = new ElidedLabel(where);
        applyTextStyle(line, AppTypography::bodySmall());
        line->setTextFormat(Qt::PlainText);
        line->setProperty("tone", QStringLiteral("secondary"));
        column->addWidget(line);
    }
    for (const auto &item : order.items) {
        auto *row = new QHBoxLayout;
        row->addWidget(coloured(QStringLiteral("%1×").arg(item.quantity), AppTypography::label(), colour), 0,
                       Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        QLabel *name = styledLabel(item.displayName(), AppTypography::bodyMedium());
        name->setWordWrap(true);
        texts->addWidget(name);
        QStringList under;
        if (!item.addOns.empty()) {
            QStringList addOns;
            for (const auto &a : item.addOns) addOns << QStringLiteral("+ ") + a.name;
            under << addOns.join(QStringLiteral("   "));
        }
        if (!item.comboComponents.isEmpty()) under << item.comboComponentsLine();
        // The price of one unit with its add-ons: 100 plus add-ons of 20 shows as 120, while the
        // line's total stands separately beside or under it.
        under << QStringLiteral("@ ") + PriceText::format(item.price + item.addOnsUnitTotal());
        for (const QString &text : under) {
            QLabel *small = wrapped(text, AppTypography::bodySmall());
            small->setProperty("tone", QStringLiteral("secondary"));
            texts->addWidget(small);
        }
        // The line's total beside its texts on a tablet, under them on a phone's narrow card.
        auto *line = new QBoxLayout(QBoxLayout::LeftToRight);
        line->setObjectName(QStringLiteral("cardLine"));
        line->setSpacing(2);
        line->addLayout(texts, 1);
        line->addWidget(styledLabel(PriceText::format(item.total()), AppTypography::priceSmall()), 0,
                        Qt::AlignRight | Qt::AlignTop);
        row->addLayout(line, 1);
        column->addLayout(row);
    }
    const bool delivery = order.orderType == QLatin1String("Delivery");
    // The same type test as in orderTotal(): a charge stored on another type is neither listed
    // here nor added to the total.
    if (delivery && order.deliveryCharge > 0) {
        auto *row = new QHBoxLayout;
        row->addWidget(wrapped(QStringLiteral("Delivery charge"), AppTypography::bodySmall()), 1);
        row->addWidget(styledLabel(PriceText::format(order.deliveryCharge), AppTypography::priceSmall()));
        column->addLayout(row);
    }
    auto *total = new QHBoxLayout;
    total->addWidget(styledLabel(QStringLiteral("Total"), AppTypography::label()), 1);
    total->addWidget(styledLabel(PriceText::format(orderTotal(order)), AppTypography::priceSmall()));
    column->addLayout(total);

    // A reason of spaces only counts as none.
    const bool hasReason = order.cancelReason && !order.cancelReason->trimmed().isEmpty();
    const QString meta = cancelMeta(order);
    if (flags.cancelled && (hasReason || !meta.isEmpty())) {
        auto *box = new QFrame;
        box->setObjectName(QStringLiteral("cancelBox"));
        QColor tint = typeColour(kCancelledFilter);
        // 0x1A is 26 of 255, about 10 percent opacity.
        tint.setAlpha(0x1A);
        box->setStyleSheet(QStringLiteral("QFrame#cancelBox { background: %1; border-radius: 8px; }").arg(cssColor(tint)));
        auto *lines = new QVBoxLayout(box);
        lines->setContentsMargins(8, 6, 8, 6);
        // A missing reason goes in as an empty text and is skipped. The condition above guarantees
        // at least one line, so the box is never empty.
        for (const QString &text : {hasReason ? QStringLiteral("Reason: ") + order.cancelReason->trimmed() : QString(), meta}) {
            if (text.isEmpty()) continue;
            QLabel *line = coloured(text, AppTypography::bodySmall(), typeColour(kCancelledFilter));
            line->setWordWrap(true);
            lines->addWidget(line);
        }
        column->addWidget(box);
    }

    if (flags.actions) {
        // Side by side, or one over the other in a phone's narrow columns.
        auto *actions = new QBoxLayout(QBoxLayout::LeftToRight);
        actions->setObjectName(QStringLiteral("cardActions"));
        auto *edit = AppButton::outlined(QStringLiteral("EDIT"), [this, order] {
            widgets::start(this, QStringLiteral("cashier"), [this, order]() -> QCoro::Task<> {
                auto editing = showEditOrderSheet(this, watcher_->container(), order);
                co_await widgets::bound(this, std::move(editing));
            });
        });
        edit->setObjectName(names::edit);
        auto *cancel = AppButton::outlined(QStringLiteral("CANCEL"), [this, order] { cancelOrder(order); });
        cancel->setObjectName(names::cancel);
        cancel->setColor(typeColour(kCancelledFilter));
        edit->setFillWidth();
        cancel->setFillWidth();
        actions->addWidget(edit, 1);
        actions->addWidget(cancel, 1);
        column->addLayout(actions);
    }
    // The layouts above are built for a tablet; this turns them for a phone's width before the
    // card is first placed.
    shapeCard(card, ResponsiveLayout::isTablet(this));
    return card;
}

// Asks for confirmation, cancels the order with its later rounds, then prints the slips and
// reports the outcome.
void KitchenLiveSheet::cancelOrder(const WaiterOrder &order) {
    using namespace features::waiter;
    // Read once before the question, so the number in the warning and the rounds handed on for
    // cancelling come from the same list, even if a new one arrives while the dialog is open.
    const Orders rounds = laterRounds(servedList(watcher_->read(activeOrdersStreamProvider)), order.id);
    widgets::start(this, QStringLiteral("cashier"), [this, order, rounds]() -> QCoro::Task<> {
        const QString number = order.displayOrderNumber();
        auto asking = features::void_confirm::showVoidConfirm(
            this, watcher_->container(), QStringLiteral("CANCEL ORDER"), QStringLiteral("Cancel #%1?").arg(number),
            laterRoundsWarningFor(int(rounds.size())));
        const auto confirmed = co_await widgets::bound(this, std::move(asking));
        // Dismissing the question ends the task before anything is written.
        if (!confirmed) co_return;
        // Written and audited even when the sheet closes meanwhile; only the slip and the
        // message need the sheet.
        QPointer<KitchenLiveSheet> self(this);
        auto cancelling = cancelKitchenOrder(watcher_->read(features::waiter::waiterOrderServiceProvider),
                                             watcher_->read(orderEditServiceProvider), order, rounds,
                                             confirmed->confirmedBy, confirmed->reason);
        // Awaited without bound(), unlike the question above, so the closing of the sheet does not
        // cut the writing short. Afterwards the sheet may be gone, and no member may be used
        // before the check of self.
        const utils::Result<Orders> outcome = co_await std::move(cancelling);
        if (!self) co_return;
        if (!outcome) {
            // On failure the service's own message is shown and no slip is printed.
            message(outcome.message());
            co_return;
        }
        auto &printer = watcher_->container().notifier(printerServiceProvider);
        // Asked once, so the slips and the closing message agree on whether printing took place.
        const bool slip = printer.canPrint();
        if (slip) {
            const auto &settings = watcher_->read(settingsProvider);
            // Default settings stand in while none are available, so the slip does not have to
            // wait for them.
            const RestaurantSettings current = settings ? *settings : RestaurantSettings();
            // One slip per order in the result, so later rounds get their own. The printing is not
            // awaited and does not hold up the message.
            for (const auto &cancelled : outcome.value())
                async::fireAndForget(printer.printKotNotice(cancelled, current, true), QStringLiteral("cashier"));
        }
        message(cancelOutcome(true, slip, number));
    });
}

void KitchenLiveSheet::message(const QString &text) {
    SnackBarMessage shown;
    shown.text = text;
    // Shown on the top-level window instead of inside the sheet.
    showSnackBar(window(), shown);
}

QCoro::Task<> showKitchenLiveSheet(QWidget *from, state::ProviderContainer &container) {
    auto *sheet = new KitchenLiveSheet(container);
    // Finishes when the bottom sheet does. The sheet has no answer to give, so the awaited value
    // is dropped.
    co_await showBottomSheet(from, sheet, SheetOptions{0.92, true, 0});
}

}  // namespace features::cashier
