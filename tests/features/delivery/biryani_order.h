#pragma once

// The delivery desk's tests' web order: Asha's two biryanis to 12 Lake Road.

#include "tools/customer_site/web_order.h"

namespace delivery_testing {

inline customer_site::WebOrder biryaniOrder() {
    customer_site::WebOrder web;
    web.customerName = QStringLiteral("Asha");
    web.customerPhone = QStringLiteral("9845012345");
    web.address = QStringLiteral("12 Lake Road");
    web.lines = {{QStringLiteral("Biryani"), 180, 2, {}, {}}};
    return web;
}

}  // namespace delivery_testing
