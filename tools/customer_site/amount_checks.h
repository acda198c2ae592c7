#pragma once

// The numbers of a web order as the server takes them, checked before it is sent so that the
// site says which value is wrong.

#include "tools/customer_site/web_order.h"

#include <QString>

#include <optional>

namespace customer_site {

// Which number cannot be sent (a price, quantity, charge or coordinate that is not a number or
// lies past its bounds), or none.
std::optional<QString> amountProblem(const WebOrder &order);

}  // namespace customer_site
