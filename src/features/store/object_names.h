#pragma once

// Object names of the printer shop's widgets, for tests and zerbano-screens.
namespace features::store::names {

inline constexpr auto printerStore = "printerStore";
inline constexpr auto myOrdersButton = "printerStore.myOrders";
inline constexpr auto productPrefix = "printerStore.product.";  // + product id
inline constexpr auto storeLoading = "printerStore.loading";
inline constexpr auto storeEmpty = "printerStore.empty";
inline constexpr auto productDetail = "productDetail";
inline constexpr auto buyNow = "productDetail.buyNow";
inline constexpr auto pageDots = "productDetail.dots";
inline constexpr auto buySheet = "buySheet";
inline constexpr auto minus = "buySheet.minus";
inline constexpr auto plus = "buySheet.plus";
inline constexpr auto quantity = "buySheet.quantity";
inline constexpr auto address = "buySheet.address";
inline constexpr auto pay = "buySheet.pay";
inline constexpr auto myOrders = "myOrders";
inline constexpr auto myOrdersEmpty = "myOrders.empty";
inline constexpr auto myOrdersLoading = "myOrders.loading";
inline constexpr auto orderPrefix = "myOrders.order.";  // + order id

}  // namespace features::store::names
