/*
 * Hands the service the restaurant root and both delivery calls as functions, not values, so the
 * root is not looked up here.
 */
#include "features/waiter/order/device_order_service.h"

#include "cloud/client/firestore.h"
#include "core/firebase/firebase_service.h"

namespace features::waiter {

WaiterOrderService deviceOrderService(const cloud::Firestore &client) {
    return WaiterOrderService(client, &FirebaseService::restaurantDoc,
                              DeliveryJudge{&FirebaseService::claimDeliveryOrder, &FirebaseService::checkDeliveryCode});
}

}  // namespace features::waiter
