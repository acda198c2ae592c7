/*
 * Translates an order's status into what the waiter reads about the kitchen. The status is first
 * reduced to a stage from 1 to 4, and the stage rows and the progress fraction both follow from
 * that number, so they agree with each other. The labels for the history tab and the order-sent
 * screen switch on the status directly, because they tell apart statuses that share a stage. All
 * of it is pure: the same status gives the same answer, and no order or clock is consulted.
 */
#include "features/waiter_tablet/taking/kitchen_stage.h"

namespace features::waiter_tablet {

using S = OrderStatus;

// There is no default, so a compiler that warns about switches can point out a status added later
// and not placed here. The return after the switch covers a value outside the listed ones.
// Cancelled counts as finished, which fills all four rows and the progress.
int stageReached(OrderStatus status) {
    switch (status) {
    case S::pending:
    case S::awaitingPayment:
    case S::awaitingAcceptance:
    case S::placed: return 1;
    case S::preparing: return 2;
    case S::ready:
    case S::outForDelivery: return 3;
    case S::served:
    case S::delivered:
    case S::billed:
    case S::completed:
    case S::cancelled: return 4;
    }
    return 1;
}

// The stage number is not a row index. Stage 2 lights both Preparing and Cooking, and stage 3
// marks three rows done with Ready to Serve active, so for `ready` the states read done, done,
// done, active.
std::array<StageRow, 4> stageRows(OrderStatus status) {
    std::array<StageRow, 4> rows{{
        {QStringLiteral("Order Received"), QStringLiteral("Kitchen has your ticket.")},
        {QStringLiteral("Preparing"), QStringLiteral("Your food is being prepared with fresh ingredients.")},
        {QStringLiteral("Cooking"), QStringLiteral("Hot stuff on the stove.")},
        {QStringLiteral("Ready to Serve"), QStringLiteral("Plated and waiting at the pass.")},
    }};
    const int reached = stageReached(status);
    // The states are listed per stage in the order of the rows above; moving a row means moving
    // its column in each case too.
    std::array<StageState, 4> states{};
    switch (reached) {
    case 4: states = {StageState::done, StageState::done, StageState::done, StageState::done}; break;
    case 3: states = {StageState::done, StageState::done, StageState::done, StageState::active}; break;
    case 2: states = {StageState::done, StageState::active, StageState::active, StageState::pending}; break;
    default: states = {StageState::active, StageState::pending, StageState::pending, StageState::pending}; break;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].state = states[i];
    return rows;
}

// Fixed fractions per stage, not elapsed time: outForDelivery is stage 3 and so gives 0.9, the
// same as ready.
double stageProgress(OrderStatus status) {
    switch (stageReached(status)) {
    case 1: return 0.25;
    case 2: return 0.6;
    case 3: return 0.9;
    default: return 1.0;
    }
}

// Goes by status and not by stage, since ready and outForDelivery share stage 3 but read READY and
// OUT.
QString historyTileLabel(OrderStatus status) {
    switch (status) {
    case S::preparing: return QStringLiteral("COOKING");
    case S::ready: return QStringLiteral("READY");
    case S::served: return QStringLiteral("SERVED");
    case S::outForDelivery: return QStringLiteral("OUT");
    case S::delivered: return QStringLiteral("DELIVERED");
    default: return QStringLiteral("RECEIVED");
    }
}

QString historyProgressLabel(OrderStatus status) {
    switch (status) {
    case S::preparing: return QStringLiteral("Preparing");
    case S::ready: return QStringLiteral("Ready to Serve");
    case S::served: return QStringLiteral("Served");
    default: return QStringLiteral("Order Received");
    }
}

// The times are fixed texts, not worked out from when the order was made. None means there is no
// estimate to show, so the caller has to handle a missing label.
std::optional<QString> historyEtaLabel(OrderStatus status) {
    switch (status) {
    case S::pending:
    case S::awaitingPayment:
    case S::awaitingAcceptance:
    case S::placed: return QStringLiteral("~15 min");
    case S::preparing: return QStringLiteral("~10 min");
    case S::ready: return QStringLiteral("Ready now");
    default: return std::nullopt;
    }
}

// Serves orders the cloud already has; kQueuedTitle and its companions are the words for one still
// waiting on the tablet.
QString sentTitle(OrderStatus status) {
    switch (status) {
    case S::preparing: return QStringLiteral("Cooking in Progress");
    case S::ready: return QStringLiteral("Ready to Serve!");
    case S::served: return QStringLiteral("Served");
    default: return QStringLiteral("Order Sent to Kitchen");
    }
}

QString sentSubtitle(OrderStatus status) {
    switch (status) {
    case S::preparing: return QStringLiteral("The chef is preparing your order.");
    case S::ready: return QStringLiteral("Your food is ready at the pass.");
    case S::served: return QStringLiteral("Delivered to the table.");
    default: return QStringLiteral("The chef has received your order.");
    }
}

// Whole minutes, fixed per status, where 0 means no more waiting. These numbers are separate from
// the texts in historyEtaLabel, so changing one does not change the other.
int sentEtaMinutes(OrderStatus status) {
    switch (status) {
    case S::preparing: return 12;
    case S::ready:
    case S::served: return 0;
    default: return 20;
    }
}

// Billed and completed share one word here, while historyProgressLabel has its own wording:
// preparing reads Cooking here and Preparing there.
QString sentProgressLabel(OrderStatus status) {
    switch (status) {
    case S::preparing: return QStringLiteral("Cooking");
    case S::ready: return QStringLiteral("Ready to Serve");
    case S::served: return QStringLiteral("Served");
    case S::billed:
    case S::completed: return QStringLiteral("Completed");
    default: return QStringLiteral("Order Received");
    }
}

// Borrows the titles and subtitles from stageRows so the two lists cannot drift apart, then
// overwrites the states. `placed` would leave the first row active, which would claim the kitchen
// has the ticket.
std::array<StageRow, 4> queuedStageRows() {
    std::array<StageRow, 4> rows = stageRows(OrderStatus::placed);
    for (StageRow &row : rows) row.state = StageState::pending;
    return rows;
}

}  // namespace features::waiter_tablet
