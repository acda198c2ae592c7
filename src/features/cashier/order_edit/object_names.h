/*
 * Gives the widgets of the order edit sheet their fixed object names, as inline constants, so that
 * all including sources share one string object per name. The names ending in Prefix are
 * incomplete until an index or id is appended.
 */
#pragma once

#include <QString>

namespace features::cashier::edit_order_names {

inline const QString sheet = QStringLiteral("editOrder");
inline const QString title = QStringLiteral("editOrder.title");
inline const QString close = QStringLiteral("editOrder.close");
// No dot stands before the index, so index 0 gives "editOrder.line0", whereas tilePrefix ends in
// its own dot.
inline const QString linePrefix = QStringLiteral("editOrder.line");  // + index
inline const QString plus = QStringLiteral("editOrder.plus");
inline const QString minus = QStringLiteral("editOrder.minus");
inline const QString remove = QStringLiteral("editOrder.remove");
inline const QString categories = QStringLiteral("editOrder.categories");
inline const QString search = QStringLiteral("editOrder.search");
inline const QString tilePrefix = QStringLiteral("editOrder.tile.");  // + menu item id
inline const QString total = QStringLiteral("editOrder.total");
inline const QString discard = QStringLiteral("editOrder.discard");
inline const QString save = QStringLiteral("editOrder.save");
inline const QString variationPrefix = QStringLiteral("editOrder.variation");  // + index

}  // namespace features::cashier::edit_order_names
