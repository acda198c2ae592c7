#pragma once

// Where an order stands in the kitchen, as the seat's history and the order-sent screen show
// it: the stage reached, the four stage rows, the progress and their labels.

#include "models/order_status.h"

#include <QString>

#include <array>
#include <optional>

namespace features::waiter_tablet {

enum class StageState { done, active, pending };

struct StageRow {
    QString title;
    QString subtitle;
    StageState state = StageState::pending;
};

// 1 received, 2 preparing, 3 ready, 4 finished.
int stageReached(OrderStatus status);
std::array<StageRow, 4> stageRows(OrderStatus status);
double stageProgress(OrderStatus status);

// The history tab's words.
QString historyTileLabel(OrderStatus status);
QString historyProgressLabel(OrderStatus status);
std::optional<QString> historyEtaLabel(OrderStatus status);

// The order-sent screen's words.
QString sentTitle(OrderStatus status);
QString sentSubtitle(OrderStatus status);
int sentEtaMinutes(OrderStatus status);
QString sentProgressLabel(OrderStatus status);

// While the order waits on this tablet for the cloud: the kitchen has nothing yet.
inline const QString kQueuedTitle = QStringLiteral("Saved on this tablet");
inline const QString kQueuedSubtitle = QStringLiteral("It will reach the kitchen when the connection is back");
inline const QString kQueuedProgressLabel = QStringLiteral("Waiting for the connection");
// The four stages, none reached.
std::array<StageRow, 4> queuedStageRows();

}  // namespace features::waiter_tablet
