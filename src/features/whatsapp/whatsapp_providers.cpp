/*
 * Supplies the function that saves a bill locally and then syncs it, in the background and only
 * for bills the local store holds.
 */
#include "features/whatsapp/whatsapp_providers.h"

#include "models/bill.h"

#include "core/database/repositories/bill_repository.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"

namespace features::whatsapp {

namespace {

// Takes the bill by value so the coroutine keeps its own copy after the caller's reference is
// gone.
QCoro::Task<> storeAndPush(Bill bill) {
    co_await BillRepository().save(bill);
    co_await FirebaseService::syncBill(std::move(bill));
}

}  // namespace

BillPhoneSaver deviceBillPhoneSaver() {
    return [](const Bill &bill) {
        if (!BillRepository().getById(bill.id)) return;  // a bill not held here stays in memory
        async::fireAndForget(storeAndPush(bill), QStringLiteral("WhatsApp"));
    };
}

}  // namespace features::whatsapp
