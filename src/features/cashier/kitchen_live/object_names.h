/*
 * Gives the kitchen live sheet's widgets one shared set of names, so that code setting a name and
 * code looking it up cannot drift apart. The constants are inline, so all sources including the
 * header use the same objects.
 */
#pragma once

#include <QString>

namespace features::cashier::kitchen_live_names {

inline const QString sheet = QStringLiteral("kitchenLive");
inline const QString title = QStringLiteral("kitchenLive.title");
inline const QString subtitle = QStringLiteral("kitchenLive.subtitle");
inline const QString close = QStringLiteral("kitchenLive.close");
inline const QString toggle = QStringLiteral("kitchenLive.toggle");
inline const QString tabLive = QStringLiteral("kitchenLive.tabLive");
inline const QString tabOrders = QStringLiteral("kitchenLive.tabOrders");
inline const QString board = QStringLiteral("kitchenLive.board");
inline const QString boardEmpty = QStringLiteral("kitchenLive.boardEmpty");
inline const QString columnNew = QStringLiteral("kitchenLive.columnNew");
inline const QString columnCooking = QStringLiteral("kitchenLive.columnCooking");
inline const QString columnReady = QStringLiteral("kitchenLive.columnReady");
inline const QString orders = QStringLiteral("kitchenLive.orders");
inline const QString chips = QStringLiteral("kitchenLive.chips");
inline const QString search = QStringLiteral("kitchenLive.search");
inline const QString searchClear = QStringLiteral("kitchenLive.searchClear");
inline const QString ordersEmpty = QStringLiteral("kitchenLive.ordersEmpty");
// A prefix, not a full name: the dot is already in it, so the bare id is appended and order 42
// becomes kitchenLive.card.42.
inline const QString cardPrefix = QStringLiteral("kitchenLive.card.");  // + order id
// Like cancel below, this carries no order id, so the name alone cannot tell which order is meant.
inline const QString edit = QStringLiteral("kitchenLive.edit");
inline const QString cancel = QStringLiteral("kitchenLive.cancel");

}  // namespace features::cashier::kitchen_live_names
