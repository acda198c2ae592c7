#include "core/billing/bill_number_hooks.h"

#include "core/billing/bill_number_allocator.h"
#include "core/billing/counter_seed.h"
#include "core/database/database_service.h"
#include "core/device/counter_identity.h"
#include "core/firebase/firebase_service.h"

void installBillNumberHooks() {
    DatabaseService::setIssuedFloorInvalidator(&BillNumberAllocator::invalidateIssuedFloor);
    FirebaseService::hooks().invalidateIssuedFloor = &BillNumberAllocator::invalidateIssuedFloor;
    CounterIdentity::setCounterSeeder(&seedCounterFromCloud);
}
