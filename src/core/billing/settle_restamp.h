#pragma once

#include "models/bill.h"
#include "models/cash_session.h"
#include "models/restaurant_settings.h"

#include <optional>

// A pending bill settled later belongs to the shift that settles it: its session becomes the
// shift's and, with two or more billing counters, its counter the shift's counter. Without a
// shift the bill stays as it is. The caller saves and pushes the bill.
void restampSettleDrawer(Bill &bill, const std::optional<CashSession> &shift, const RestaurantSettings &settings);
