/*
 * Keeps two sales from running at once by means of a time stamp that serves as both lock and proof
 * of ownership. Scoped holders take the stamp, raise the matching flags and undo both when they
 * end.
 */
#include "features/cashier/billing/flows/billing_guard.h"

#include "core/utils/date_time.h"
#include "features/cashier/order/cashier_side_state.h"
#include "features/cashier/order/listener_memory.h"
#include "features/cashier/order/send_in_flight.h"

#include <utility>

namespace features::cashier {

bool BillingGuard::inFlight() const {
    // A stamp 44 s old still blocks; at exactly 45 s it no longer does.
    return takenAt_ && DateTime::now().microsecondsSinceEpoch() - *takenAt_ < kHoldMicros;
}

std::optional<int64_t> BillingGuard::tryTake() {
    if (inFlight()) return std::nullopt;
    takenAt_ = DateTime::now().microsecondsSinceEpoch();
    return takenAt_;
}

void BillingGuard::release(int64_t stamp) {
    // If flow A's stamp expired and flow B took the guard, A's late release finds another stamp
    // and changes nothing.
    if (takenAt_ == stamp) takenAt_.reset();
}

GuardHold::GuardHold(state::ProviderContainer &container, Kind kind) : container_(&container), kind_(kind) {
    stamp_ = container.read(billingGuardProvider)->tryTake();
    if (!stamp_ || kind_ == Kind::finalise) return;
    container.notifier(cashierSendInFlightProvider).setState(true);
    if (kind_ == Kind::sendKot) ++container.read(listenerMemoryProvider)->sendsInFlight;
}

void GuardHold::release() {
    if (!stamp_) return;
    // The stamp is emptied first, so the destructor after an early release returns above and the
    // send count is not lowered twice.
    container_->read(billingGuardProvider)->release(*std::exchange(stamp_, std::nullopt));
    if (kind_ == Kind::finalise) return;
    container_->notifier(cashierSendInFlightProvider).setState(false);
    if (kind_ == Kind::sendKot) --container_->read(listenerMemoryProvider)->sendsInFlight;
}

MintingScope::MintingScope(state::ProviderContainer &container) : container_(&container) {
    container_->notifier(cashierMintingProvider).setState(true);
}

MintingScope::~MintingScope() {
    container_->notifier(cashierMintingProvider).setState(false);
}

}  // namespace features::cashier
