#pragma once

// Moving and merging seats and tables at the counter. Each action moves three things together:
// the kitchen orders of the seat or table (rewritten in the cloud), the carts parked for those
// seats, and the open cart when it belongs to what moves. The pick sheets are asked through
// `PickSheets`, so the same flow runs on screen and in tests; each action ends with at most one
// message, said through the messenger taken when it started.

#include "core/state/state_fwd.h"
#include "features/waiter/tables/pick_sheets_model.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace features::cashier {

struct TablePickRequest {
    QString title;
    QString subtitle;
    features::waiter::TablePickOptions options;
};

struct SeatPickRequest {
    int64_t table = 0;
    QString title;
    QString subtitle;
    features::waiter::SeatPickOptions options;
};

struct PickSheets {
    std::function<QCoro::Task<std::optional<std::vector<int64_t>>>(TablePickRequest)> pickTables;
    std::function<QCoro::Task<std::optional<int64_t>>(SeatPickRequest)> pickSeat;
};

// The four actions. Copies are cheap; every action keeps its own copy while it runs.
class TableMoves {
public:
    using Say = std::function<void(const QString &)>;
    using StillShown = std::function<bool()>;

    TableMoves(state::ProviderContainer &container, PickSheets sheets, Say say, StillShown stillShown);

    QCoro::Task<> moveSeat(int64_t table, int64_t seat) const;
    QCoro::Task<> mergeSeat(int64_t table, int64_t seat) const;
    QCoro::Task<> moveWholeTable(int64_t table) const;
    QCoro::Task<> mergeIntoTable(int64_t table) const;

private:
    state::ProviderContainer *container_;
    PickSheets sheets_;
    Say say_;
    StillShown stillShown_;
};

}  // namespace features::cashier
