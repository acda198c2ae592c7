/*
 * Holds one spelling for each widget name, shared by the code that sets it and the code that looks
 * it up. The names are plain character constants, which callers wrap in QLatin1String before
 * joining them with an id or a suffix. A dot separates a page from its part, and a prefix ends in
 * a dot so that the id can follow directly: order 12 becomes "myOrders.order.12".
 */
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
// This name and the loading one must equal myOrders plus ".empty" and ".loading", because
// OrderListView puts them together from the page's name and does not read these constants.
inline constexpr auto myOrdersEmpty = "myOrders.empty";
inline constexpr auto myOrdersLoading = "myOrders.loading";
inline constexpr auto orderPrefix = "myOrders.order.";  // + order id

inline constexpr auto founderProducts = "founderProducts";
inline constexpr auto founderProductsAdd = "founderProducts.add";
inline constexpr auto founderProductsOrders = "founderProducts.orders";
inline constexpr auto founderProductsEmpty = "founderProducts.empty";
inline constexpr auto founderProductPrefix = "founderProducts.product.";  // + product id
// Both suffixes go after a whole row name, as in "founderProducts.product.7.edit".
inline constexpr auto editSuffix = ".edit";
inline constexpr auto deleteSuffix = ".delete";
inline constexpr auto productForm = "productForm";
inline constexpr auto productFormName = "productForm.name";
inline constexpr auto productFormPrice = "productForm.price";
inline constexpr auto productFormDescription = "productForm.description";
inline constexpr auto productFormVisible = "productForm.visible";
inline constexpr auto productFormAddPhotos = "productForm.addPhotos";
inline constexpr auto productFormSave = "productForm.save";

inline constexpr auto founderOrders = "founderOrders";
inline constexpr auto founderOrdersRefresh = "founderOrders.refresh";
inline constexpr auto founderOrderPrefix = "founderOrders.order.";  // + order id
// Here the action stands before the id, unlike the product rows, where it follows as a suffix.
inline constexpr auto shipPrefix = "founderOrders.ship.";          // + order id
inline constexpr auto deliverPrefix = "founderOrders.deliver.";    // + order id
inline constexpr auto cancelPrefix = "founderOrders.cancel.";      // + order id
inline constexpr auto shipDialog = "shipDialog";
inline constexpr auto shipTracking = "shipDialog.tracking";

}  // namespace features::store::names
