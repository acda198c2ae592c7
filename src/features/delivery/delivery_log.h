/*
 * Gives each delivery job its own log object, pairing a dotted category name with the tag for its
 * lines. Being inline, each is one object shared by all the sources that include it.
 */
#pragma once

// The delivery desk's log lines, each under its bracketed tag.

#include "core/utils/log_category.h"

namespace features::delivery {

inline const utils::LogCategory cancelledBillVoidLog("zerbano.delivery.void", QStringLiteral("cancelledBillVoid"));
inline const utils::LogCategory customerDeliveryBillLog("zerbano.delivery.mint", QStringLiteral("customerDeliveryBill"));
inline const utils::LogCategory billRepairLog("zerbano.delivery.repair", QStringLiteral("billRepair"));
inline const utils::LogCategory deliveryBillSyncLog("zerbano.delivery.sync", QStringLiteral("deliveryBillSync"));
inline const utils::LogCategory deliveryDeskLog("zerbano.delivery", QStringLiteral("deliveryDesk"));

}  // namespace features::delivery
