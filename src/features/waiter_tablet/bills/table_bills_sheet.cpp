/*
 * Runs the bills of one table: a chip for each seat, the receipt of the selected one, and the
 * actions on it. The watcher calls refresh when the live orders or the region change, and refresh
 * derives the chips, selection, receipt and button states from that list. Handlers that change the
 * selection or finish a print or close call rebuild instead of patching widgets themselves. Moves
 * and merges are coroutines that ask for a table first, read the live data again after the last
 * pick, and only then send the orders to the order service. Their outcome shows in the message
 * line, while the seats follow through the live list.
 */
#include "features/waiter_tablet/bills/table_bills_sheet.h"

#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/number_format.h"
#include "core/widgets/app_button.h"
#include "core/widgets/chips.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/settings/region_provider.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter/tables/table_pick_sheet.h"
#include "features/waiter/tables/tables_providers.h"
#include "features/waiter/waiter_providers.h"
#include "features/waiter_tablet/bills/bill_receipt_card.h"
#include "features/waiter_tablet/bills/pre_bill.h"
#include "features/waiter_tablet/bills/seat_bill_actions.h"
#include "features/waiter_tablet/bills/seat_bill_sheet.h"
#include "features/waiter_tablet/bills/table_bills_model.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/taking/tablet_format.h"
#include "features/waiter_tablet/widgets/message_line.h"
#include "features/waiter_tablet/widgets/tab_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace features::waiter_tablet {

namespace {

// Reads the list as it stands now, without subscribing; refresh uses watch() for that. The result
// is a reference, so the handlers copy the orders they need before they wait on anything.
const std::vector<WaiterOrder> &activeOf(state::ProviderContainer &c) {
    return waiter::servedList(c.read(waiter::activeOrdersStreamProvider));
}

}  // namespace

TableBillsSheet::TableBillsSheet(state::ProviderContainer &container, int64_t table)
    : DialogRoute(QStringLiteral("Table %1 — All Bills").arg(paddedTable(table)), true), table_(table) {
    setObjectName(names::kTableBills);
    setMaxWidth(480);
    occupied_ = styledLabel(QString(), AppTypography::label());
    body()->addWidget(occupied_);
    // The order of the two pages matters: refresh picks 0 for the bills and 1 for the "no active
    // bills" note.
    body_ = new QStackedWidget;
    auto *bills = new QWidget;
    auto *column = new QVBoxLayout(bills);
    column->setContentsMargins(0, 0, 0, 0);
    seats_ = new ChipRow(bills);
    connect(seats_, &ChipRow::selected, this, [this](int index) {
        // The chip index is a position in seatList_, not a seat number: with seats 2 and 5, index
        // 1 selects seat 5. The lower bound also keeps a -1 from turning into a huge std::size_t.
        if (index >= 0 && index < int(seatList_.size())) selectSeat(seatList_[std::size_t(index)]);
    });
    column->addWidget(seats_);
    auto *scroll = new QScrollArea(bills);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Seat 1 without orders is only a start value; the rebuild at the end of the constructor sets
    // the real seat.
    card_ = new BillReceiptCard(table_, 1, {}, container);
    scroll->setWidget(card_);
    scroll->setMinimumHeight(260);
    column->addWidget(scroll, 1);
    messageLine_ = new MessageLine(names::kTableBillsMessage, bills);
    column->addWidget(messageLine_);
    billActions_ = new QBoxLayout(QBoxLayout::LeftToRight);
    auto *row1 = billActions_;
    print_ = withIcon(AppButton::outlined(QStringLiteral("PRINT BILL"), [this] { print(); }), Icon::print,
                      AppColors::neonGreen());
    print_->setObjectName(names::kSeatBillPrint);
    pay_ = withIcon(AppButton::primary(QStringLiteral("PAY AT COUNTER"), [this] { payAtCounter(); }), Icon::lock);
    pay_->setObjectName(names::kSeatBillPayAtCounter);
    row1->addWidget(print_, 1);
    row1->addWidget(pay_, 1);
    column->addLayout(row1);
    auto *row2 = new QHBoxLayout;
    move_ = AppButton::outlined(QStringLiteral("MOVE SEAT"), [this] { moveSeat(); });
    move_->setObjectName(names::kTableBillsMoveSeat);
    mergeSeat_ = AppButton::outlined(QStringLiteral("MERGE SEAT"), [this] { mergeSeat(); });
    mergeSeat_->setObjectName(names::kTableBillsMergeSeat);
    row2->addWidget(move_, 1);
    row2->addWidget(mergeSeat_, 1);
    column->addLayout(row2);
    mergeTables_ = AppButton::outlined(QStringLiteral("MERGE TABLES"), [this] { mergeTables(); });
    mergeTables_->setObjectName(names::kTableBillsMergeTables);
    mergeTables_->setFillWidth();
    column->addWidget(mergeTables_);
    body_->addWidget(bills);
    QLabel *none = styledLabel(QStringLiteral("No active bills for this table."), AppTypography::bodyMedium());
    none->setObjectName(names::kTableBillsEmpty);
    none->setAlignment(Qt::AlignCenter);
    body_->addWidget(none);
    body()->addWidget(body_, 1);

    // Created after the widgets, since refresh touches nearly all of them and their pointers are
    // unset until then. The first rebuild fills the sheet and makes the subscriptions through the
    // watch() calls in refresh.
    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container);
    watcher_->rebuild();
}

TableBillsSheet *TableBillsSheet::open(QWidget *from, state::ProviderContainer &container, int64_t table) {
    auto *sheet = new TableBillsSheet(container, table);
    OverlayHost::of(from)->push(sheet);
    return sheet;
}

// The message belongs to the last action, so it goes when another seat is chosen. The seat is not
// checked here: refresh replaces one that has no orders with the lowest seat.
void TableBillsSheet::selectSeat(int64_t seat) {
    haptics::selectionClick();
    selected_ = seat;
    setMessage(QString());
    watcher_->rebuild();
}

// Has to work from any earlier state, as it runs on live changes as well as after the sheet's own
// actions. It leaves the message alone, so a result set just before a rebuild stays readable.
void TableBillsSheet::refresh() {
    const auto &active = waiter::servedList(watcher_->watch(waiter::activeOrdersStreamProvider));
    const auto seats = seatsOfTable(active, table_);
    // Settled before anything below uses it: a seat that was closed or moved away falls back to
    // the lowest one left, and to no value when the table is empty.
    selected_ = followSelection(seats, selected_);
    occupied_->setText(occupiedLine(seats.size()));
    body_->setCurrentIndex(seats.empty() ? 1 : 0);
    std::vector<int64_t> list;
    for (const auto &[seat, orders] : seats) list.push_back(seat);
    const RegionConfig &region = *watcher_->watch(regionProvider);
    // Chips are made anew only when the set of seats changes; a new round on a known seat only
    // alters the text below. Both lists are ascending, as they come from map keys, so comparing
    // them element by element is enough. Removal goes from the last chip down until count()
    // reaches zero.
    if (list != seatList_) {
        seatList_ = list;
        while (seats_->count() > 0) delete seats_->chip(seats_->count() - 1);
        for (int64_t seat : seatList_) seats_->addChip(QStringLiteral("Seat %1").arg(seat))->setObjectName(names::tableBillsSeat(seat));
    }
    for (std::size_t i = 0; i < seatList_.size(); ++i) {
        // The chip shows the plain sum of the order subtotals, worked out apart from the
        // pre-bill's total, so it need not match the amount in the close dialog.
        double subtotal = 0;
        for (const WaiterOrder &o : seats.at(seatList_[i])) subtotal += o.subtotal();
        seats_->chip(int(i))->setText(QStringLiteral("Seat %1  %2").arg(seatList_[i]).arg(region.wholeMoney(subtotal)));
        if (selected_ && seatList_[i] == *selected_) {
            // Marking the chip from code must not count as a tap: a `selected` signal here would
            // reach selectSeat, which clears the message and calls rebuild while refresh is still
            // running.
            const QSignalBlocker block(seats_);
            seats_->setSelectedIndex(int(i));
        }
    }
    // at() cannot throw here, because followSelection returns only a key of `seats` or no value.
    const std::vector<WaiterOrder> orders = selected_ ? seats.at(*selected_) : std::vector<WaiterOrder>{};
    card_->setOrders(table_, selected_.value_or(1), orders);
    refreshButtons(!orders.empty());
}

// The caller says whether the selected seat has orders. MERGE TABLES does not depend on that,
// since the orders it moves come from other tables.
void TableBillsSheet::refreshButtons(bool hasOrders) {
    const bool idle = !printing_ && !closing_;
    print_->setEnabled(idle && hasOrders);
    print_->setLoading(printing_);
    pay_->setEnabled(idle && hasOrders);
    pay_->setLoading(closing_);
    move_->setEnabled(idle && hasOrders);
    mergeSeat_->setEnabled(idle && hasOrders);
    mergeTables_->setEnabled(idle);
}

// On a phone PAY AT COUNTER needs the whole width: the two bill actions stand one above the other.
void TableBillsSheet::resizeEvent(QResizeEvent *event) {
    DialogRoute::resizeEvent(event);
    // At 439 pixels the buttons stand one above the other, at 440 side by side. The stretch of 1
    // on each keeps them equal in width when side by side.
    billActions_->setDirection(width() < kSideBySideWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// The style depends on the wording: texts with "nothing to" also show as errors, beyond those
// isErrorMessage knows. Lowering the case lets "Nothing to merge on those tables." match as well
// as "nothing to move", so rewording such a text can change its style.
void TableBillsSheet::setMessage(const QString &message) {
    message_ = message;
    messageLine_->setMessage(message, isErrorMessage(message) || message.toLower().contains(QLatin1String("nothing to")));
}

void TableBillsSheet::print() {
    if (printing_ || closing_) return;
    haptics::mediumImpact();
    state::ProviderContainer &c = watcher_->container();
    const SeatBillServices services = c.read(seatBillServicesProvider);
    if (!services.canPrint || !services.canPrint()) {
        setMessage(kPrinterMissing);
        return;
    }
    const int64_t seat = selected_.value_or(1);
    // The orders are taken from the live list at the press, not from the receipt card.
    SeatBillInput input = readSeatBill(c, ordersOfSeat(activeOf(c), table_, seat), table_, seat);
    // This sheet's pre-bill is always a dining bill of the table.
    for (WaiterOrder &o : input.orders) o.tableNumber = table_;
    // Raised before the start, because the callback is what lowers it.
    printing_ = true;
    setMessage(QString());
    refreshButtons(true);
    startSeatPreBill(this, services, std::move(input), [this](const QString &message) {
        printing_ = false;
        setMessage(message);
        // A full rebuild rather than refreshButtons, as the seat may have gained or lost orders
        // during the print and the buttons need the present answer.
        watcher_->rebuild();
    });
}

void TableBillsSheet::payAtCounter() {
    if (printing_ || closing_) return;
    haptics::mediumImpact();
    state::ProviderContainer &c = watcher_->container();
    const int64_t seat = selected_.value_or(1);
    // This copy is what gets closed after the dialog. A round that arrives while the dialog is
    // open is not part of it, so the close covers the same orders as the amount shown.
    const std::vector<WaiterOrder> orders = ordersOfSeat(activeOf(c), table_, seat);
    if (orders.empty()) return;
    SeatBillInput input = readSeatBill(c, orders, table_, seat);
    // Touches only the copies the bill is built from, in step with print(); startSeatClose gets
    // `orders` unchanged.
    for (WaiterOrder &o : input.orders) o.tableNumber = table_;
    const Bill bill = buildPreBill(input.orders, table_, seat, input.zone, input.settings, DateTime::now());
    const RegionConfig *region = c.read(regionProvider);
    widgets::start(this, QStringLiteral("Waiter"), [this, orders, total = bill.total, region]() -> QCoro::Task<> {
        auto asking = ClosePaymentDialog::show(this, total, region);
        const bool confirmed = co_await widgets::bound(this, std::move(asking));
        if (!confirmed) co_return;
        // Raised only once the dialog is confirmed; until then a cancel has nothing to undo.
        closing_ = true;
        setMessage(QString());
        refreshButtons(true);
        startSeatClose(
            this, watcher_->container().read(seatBillServicesProvider), orders, [this](const utils::Result<> &closed) {
                // The sheet stays open on success, as other seats may still have bills. Once the
                // closed orders leave the live list, refresh drops the seat and selects the lowest
                // one left.
                closing_ = false;
                setMessage(closed ? QStringLiteral("Seat closed. Fresh bill ready for next customer.") : kCloseFailed);
                watcher_->rebuild();
            });
    });
}

void TableBillsSheet::moveSeat() {
    haptics::selectionClick();
    // Fixed before the pick sheets open. The live list can shift selected_ while they are up, and
    // the move must still concern the seat named in their title.
    const int64_t source = selected_.value_or(1);
    widgets::start(this, QStringLiteral("Waiter"), [this, source]() -> QCoro::Task<> {
        auto pickingTables = waiter::showTablePickSheet(
            this, watcher_->container(), QStringLiteral("Move T%1 S%2 to…").arg(table_).arg(source),
            QStringLiteral("Pick the table, then the seat — same table works for a seat shift. The kitchen "
                           "sees the change instantly; paper already printed keeps the old number."));
        const auto tables = co_await widgets::bound(this, std::move(pickingTables));
        if (!tables || tables->empty()) co_return;
        const int64_t target = tables->front();
        waiter::SeatPickOptions options;
        // A seat number means something only within its own table, so the source seat is passed on
        // just for a shift inside this table.
        if (target == table_) options.hereNow = source;
        auto pickingSeat = waiter::showSeatPickSheet(this, watcher_->container(), target, QStringLiteral("Which seat on T%1?").arg(target),
                                            QStringLiteral("Taken seats are their own customers — use MERGE to join "
                                                           "bills instead."),
                                            options);
        const auto seat = co_await widgets::bound(this, std::move(pickingSeat));
        if (!seat) co_return;
        state::ProviderContainer &c = watcher_->container();
        // The picks take time and another device may seat someone meanwhile, so the target is
        // checked again. Moving onto a taken seat would join two customers' bills, which is what
        // MERGE SEAT is for.
        if (seatTaken(c.read(waiter::tablesProvider), target, *seat)) {
            setMessage(QStringLiteral("Could not move — T%1 S%2 was just taken.").arg(target).arg(*seat));
            co_return;
        }
        // Read after the picks for the same reason: orders closed in the meantime must not be
        // moved, and rounds added in the meantime come along.
        const std::vector<WaiterOrder> orders = ordersOfSeat(activeOf(c), table_, source);
        if (orders.empty()) {
            setMessage(QStringLiteral("That seat just closed on another device — nothing to move."));
            co_return;
        }
        // The seat comes before the table in this call. Moving to table 7, seat 2 passes 2, then
        // 7; swapped, the numbers would still compile.
        auto moving = watcher_->read(waiter::waiterOrderServiceProvider).moveOrders(orders, *seat, target);
        const auto moved = co_await widgets::bound(this, std::move(moving));
        setMessage(moveMessage(moved.ok(), table_, target, *seat));
    });
}

void TableBillsSheet::mergeSeat() {
    haptics::selectionClick();
    const int64_t source = selected_.value_or(1);
    widgets::start(this, QStringLiteral("Waiter"), [this, source]() -> QCoro::Task<> {
        waiter::TablePickOptions pick;
        pick.occupiedOnly = true;
        auto pickingTables = waiter::showTablePickSheet(this, watcher_->container(), QStringLiteral("Merge T%1 S%2 into…").arg(table_).arg(source),
                                             QStringLiteral("Pick the customer they joined — the table, then their "
                                                            "seat. Both become one bill."),
                                             pick);
        const auto tables = co_await widgets::bound(this, std::move(pickingTables));
        if (!tables || tables->empty()) co_return;
        const int64_t target = tables->front();
        waiter::SeatPickOptions options;
        options.occupiedOnly = true;
        if (target == table_) options.hereNow = source;
        auto pickingSeat = waiter::showSeatPickSheet(this, watcher_->container(), target, QStringLiteral("Whose seat on T%1?").arg(target),
                                            QStringLiteral("Green seats are customers to join — one bill after."),
                                            options);
        const auto seat = co_await widgets::bound(this, std::move(pickingSeat));
        if (!seat) co_return;
        state::ProviderContainer &c = watcher_->container();
        // The reverse of the check in moveSeat: a merge needs someone on the target seat. If they
        // left during the picks, this would be a plain move, and the message points there.
        if (!seatTaken(c.read(waiter::tablesProvider), target, *seat)) {
            setMessage(QStringLiteral("Could not merge — that customer just left. Use MOVE SEAT."));
            co_return;
        }
        std::vector<WaiterOrder> orders = ordersOfSeat(activeOf(c), table_, source);
        if (orders.empty()) {
            setMessage(QStringLiteral("That seat just closed on another device — nothing to merge."));
            co_return;
        }
        // Orders stored with seat 0 show as seat 1, so they belong to the bill being joined.
        // Merging T3 S2 into T4 S1 sends T3's seat-2 orders plus T4's seat-0 orders, and all of
        // them end up with seat number 1. T4 orders already on seat 1 need no change and are left
        // out.
        if (*seat == 1) {
            for (const WaiterOrder &o : activeOf(c))
                if (o.tableNumber == target && o.seatNumber == 0) orders.push_back(o);
        }
        auto moving = watcher_->read(waiter::waiterOrderServiceProvider).moveOrders(orders, *seat, target);
        const auto moved = co_await widgets::bound(this, std::move(moving));
        setMessage(mergeSeatMessage(moved.ok(), target, *seat));
    });
}

void TableBillsSheet::mergeTables() {
    haptics::selectionClick();
    widgets::start(this, QStringLiteral("Waiter"), [this]() -> QCoro::Task<> {
        waiter::TablePickOptions pick;
        pick.multi = true;
        pick.occupiedOnly = true;
        // Without this, picking the own table would pull each of its seats into the one target
        // seat.
        pick.exclude = {table_};
        auto pickingTables = waiter::showTablePickSheet(this, watcher_->container(), QStringLiteral("Merge tables into T%1").arg(table_),
                                             QStringLiteral("Their orders move here and become one bill."), pick);
        const auto tables = co_await widgets::bound(this, std::move(pickingTables));
        if (!tables || tables->empty()) co_return;
        // Read after the pick, unlike the source seat of a move: the orders go to whichever seat
        // is selected by then, or to seat 1 when none is.
        const int64_t targetSeat = selected_.value_or(1);
        std::vector<WaiterOrder> orders;
        // Takes the picked tables' orders whatever their seat, so two tables with three seats each
        // become one bill on the target seat.
        for (const WaiterOrder &o : activeOf(watcher_->container()))
            if (std::find(tables->begin(), tables->end(), o.tableNumber) != tables->end()) orders.push_back(o);
        if (orders.empty()) {
            setMessage(QStringLiteral("Nothing to merge on those tables."));
            co_return;
        }
        auto moving = watcher_->read(waiter::waiterOrderServiceProvider).moveOrders(orders, targetSeat, table_);
        const auto moved = co_await widgets::bound(this, std::move(moving));
        // Counts the picked tables, not the orders or seats: two tables into table 3, seat 1 read
        // "Merged 2 tables into T3 S1".
        setMessage(mergeTablesMessage(moved.ok(), tables->size(), table_, targetSeat));
    });
}

}  // namespace features::waiter_tablet
