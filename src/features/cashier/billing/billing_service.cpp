/*
 * Turns a cashier's cart into a bill, and works out which shift, counter and staff name belong on
 * it. A minted bill goes through a fixed order: settle the payment method, draw the number,
 * compute subtotal, discount, zone charge and totals, copy the cart's details, then save and push.
 * The pre-bill repeats the same arithmetic but stops before anything is numbered or stored. Shift
 * lookups come in two kinds, one that reads what the provider holds now and one that waits a
 * limited time for it. The service keeps only a container pointer, so settings and session are
 * read afresh on each call.
 */
#include "features/cashier/billing/billing_service.h"

#include "core/billing/bill_totals.h"
#include "core/database/repositories/settings_repository.h"
#include "core/state/providers.h"
#include "core/state/stream_first.h"
#include "core/utils/async.h"
#include "core/utils/ids.h"
#include "core/utils/result.h"
#include "features/auth/auth_providers.h"
#include "features/cashier/billing/billing_log.h"
#include "features/cashier/billing/billing_steps.h"
#include "features/cashier/order/cashier_side_state.h"
#include "features/cashier/order/current_order.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/cash_session_service.h"
#include "features/waiter/order/bill_line.h"
#include "models/order_status.h"
#include "models/settings_rules.h"

#include <QTimer>

#include <algorithm>

namespace features::cashier {

using namespace detail;
using CashSessionValue = state::AsyncValue<std::optional<CashSession>>;

namespace {

// Two different cases give an empty result: the provider holds no value yet, or it holds a value
// saying that no shift is open. A caller that must tell them apart has to check hasValue() first,
// as resolveSessionId does.
std::optional<QString> sessionIdOf(const CashSessionValue &value) {
    const auto *session = value.valueOrNull();
    if (!session || !*session) return std::nullopt;
    return (*session)->sessionId;
}

// The first value the shift provider delivers after this call.
QCoro::Task<std::optional<CashSession>> nextSessionValue(state::ProviderContainer *container) {
    // Wraps the provider's listener in a stream so that firstValue can await it. The stream owns
    // the subscription through the shared pointer, which keeps the listener alive until the wait
    // is over.
    auto stream = state::Stream<std::optional<CashSession>>(
        [container](state::Stream<std::optional<CashSession>>::OnData onData,
                    state::Stream<std::optional<CashSession>>::OnError onError) {
            auto sub = std::make_shared<state::ProviderSubscription>(container->listen<CashSessionValue>(
                dayclose::currentCashSessionProvider,
                [onData, onError](const CashSessionValue *, const CashSessionValue &next) {
                    // A state with neither a value nor an error, such as loading, is passed over,
                    // so the wait goes on until the provider settles.
                    if (next.hasValue())
                        onData(next.value());
                    else if (next.hasError())
                        onError(next.error());
                },
                true));
            // The first value ends the wait from inside the container's own notification:
            // the listener is closed once that notification is over.
            return state::Subscription([sub]() mutable { QTimer::singleShot(0, [sub]() mutable { sub.reset(); }); });
        });
    auto first = state::firstValue(std::move(stream));
    co_return co_await first;
}

}  // namespace

// Callers pass the subtotal after discount as the base: with a subtotal of 200, a discount of 20
// and a 10 percent zone, the charge is taken on 180 and comes to 18.
double zoneChargeOf(const std::optional<Zone> &zone, double base) {
    return zone ? zone->chargeOn(base) : 0;
}

// Each part is limited to what the earlier parts leave, so credit, cash and card add up to the
// total. For a total of 100 with credit 30 and cash 80 entered, credit stays 30, cash is cut to 70
// and card is 0; with cash 50 the card takes 20. Negative entries count as 0. Any method other
// than "Split", or no method, gives default parts.
SplitParts BillingService::splitParts(const CurrentOrder &cart, const std::optional<QString> &paymentMethodOverride,
                                      double total) {
    const std::optional<QString> method = paymentMethodOverride ? paymentMethodOverride : cart.paymentMethod;
    if (method != QStringLiteral("Split")) return {};
    SplitParts parts;
    parts.credit = std::clamp(cart.splitCredit, 0.0, std::max(0.0, total));
    parts.cash = std::clamp(cart.splitCash, 0.0, std::max(0.0, total - parts.credit));
    parts.card = total - parts.credit - parts.cash;
    return parts;
}

std::optional<QString> BillingService::openSessionId() const {
    return sessionIdOf(container_->read(dayclose::currentCashSessionProvider));
}

QCoro::Task<std::optional<QString>> BillingService::resolveSessionId() const {
    state::ProviderContainer *container = container_;
    const CashSessionValue &now = container->read(dayclose::currentCashSessionProvider);
    // A value that says "no shift open" is also an answer, so it returns at once; only a provider
    // without a value is worth waiting for.
    if (now.hasValue()) co_return sessionIdOf(now);
    try {
        auto waiting = async::withTimeout(nextSessionValue(container), kShiftWaitMs);
        // The outer optional is empty when the wait timed out, the inner one when the provider
        // answered that no shift is open. Only a timeout or an exception goes on to the last read
        // below.
        const std::optional<std::optional<CashSession>> first = co_await waiting;
        if (first) co_return *first ? std::optional<QString>((*first)->sessionId) : std::nullopt;
    } catch (...) {
        // A failed wait falls back to whatever the provider holds now.
        billingLog(QStringLiteral("waiting for the shift failed: %1").arg(utils::currentCause()));
    }
    co_return sessionIdOf(container->read(dayclose::currentCashSessionProvider));
}

// Finds a shift for a bill made without a cashier, in order: this counter's own shift, then the
// open shift of the lowest counter, then this counter with no session. If this is counter 1
// without a shift while 2 and 3 are open, the bill gets counter 2 and the session of counter 2.
// The two fields are taken from the same shift in that case, so the bill never pairs one counter
// with another's session.
QCoro::Task<UnattendedShift> BillingService::resolveUnattendedShift(RestaurantSettings settings) const {
    const dayclose::CashSessionService shifts = container_->read(dayclose::cashSessionServiceProvider);
    auto resolving = resolveSessionId();
    const std::optional<QString> sessionId = co_await resolving;
    // With fewer than two counters there is no other counter to fall back to, and the counter id
    // is left empty.
    if (settings.billingCounters < 2) co_return UnattendedShift{std::nullopt, sessionId};
    const std::optional<QString> counterId = activeBillingCounterId(settings);
    if (sessionId) co_return UnattendedShift{counterId, sessionId};
    try {
        auto asking = async::withTimeout(shifts.openSessions(), kShiftWaitMs);
        std::optional<std::vector<CashSession>> open = co_await asking;
        // A timeout is thrown so that it shares the log line and the fallback below with a failed
        // query.
        if (!open) throw std::runtime_error("no answer within 3 s");
        if (open->empty()) co_return UnattendedShift{counterId, std::nullopt};
        const auto lowest = std::min_element(
            open->begin(), open->end(),
            [](const CashSession &a, const CashSession &b) { return a.effectiveCounterId() < b.effectiveCounterId(); });
        // Copies both ids out of the list, which ends with this block.
        co_return UnattendedShift{lowest->effectiveCounterId(), lowest->sessionId};
    } catch (const std::exception &e) {
        billingLog(QStringLiteral("shop-wide shift fallback failed: %1").arg(QString::fromUtf8(e.what())));
    }
    co_return UnattendedShift{counterId, std::nullopt};
}

// A shift whose cashier name is blank after trimming does not end the search; the signed-in name
// is tried next. If that is blank too, the result is empty rather than an empty string.
std::optional<QString> BillingService::staffName() const {
    if (const auto *session = container_->read(dayclose::currentCashSessionProvider).valueOrNull();
        session && *session) {
        if (auto name = nonEmpty((*session)->cashierName.trimmed())) return name;
    }
    if (const auto &signedIn = container_->read(authProvider)) return nonEmpty(signedIn->name.trimmed());
    return std::nullopt;
}

// Runs mintBill under utils::attempt, so an exception thrown there reaches the caller as a failed
// Result carrying kBillFailed.
QCoro::Task<utils::Result<Bill>> BillingService::generateBill(CurrentOrder cart, GenerateBillOptions options) const {
    return utils::attempt(mintBill(std::move(cart), std::move(options)), kBillFailed, billingLog,
                          QStringLiteral("generateBill"));
}

// Works on its own copies of the cart and options, so edits made on screen during a co_await don't
// change the bill. Overrides for lines, discount and zone charge each replace just that one
// figure; the others are still derived from the cart.
QCoro::Task<Bill> BillingService::mintBill(CurrentOrder cart, GenerateBillOptions options) const {
    const std::shared_ptr<RestaurantSettings> settings = SettingsRepository().getSettings();
    const std::optional<QString> forced = cart.forcedPaymentMethod();
    // A method forced by the cart beats the caller's override, which in turn beats the method
    // chosen in the cart.
    const std::optional<QString> method =
        forced ? forced : (options.paymentMethodOverride ? options.paymentMethodOverride : cart.paymentMethod);
    // Refused before the number: a cart nobody chose a method for must not burn an invoice number.
    if (!method) throw std::runtime_error("the cart has no payment method");

    auto numbering = detail::nextBillNumber();
    const QString billNumber = co_await numbering;

    std::vector<BillItem> lines = options.itemsOverride ? *options.itemsOverride : cart.allFlattenedItems();
    const double subtotal = sumOf(lines);
    const double discount = options.discountOverride ? *options.discountOverride : cart.discountAmountFor(subtotal);
    // The zone charge is worked out after the discount because a percentage applies to the reduced
    // amount, and before the totals because it is one of their inputs.
    const double zoneCharge = options.zoneChargeOverride ? *options.zoneChargeOverride
                                                         : zoneChargeOf(options.chargeZone, subtotal - discount);
    const BillTotals totals =
        billing::billTotalsFor(*settings, {subtotal, discount, zoneCharge, options.deliveryCharge, cart.channel});
    const SplitParts split = splitParts(cart, options.paymentMethodOverride, totals.total);

    Bill bill;
    bill.id = ids::newUuid();
    bill.billNumber = billNumber;
    bill.dateTime = DateTime::now();
    bill.orderType = cart.orderType;
    bill.tableNumber = cart.tableNumber;
    bill.seatNumber = cart.seatNumber;
    bill.items = std::move(lines);
    bill.subtotal = subtotal;
    waiter::applyTotals(bill, totals);
    bill.paymentMethod = *method;
    bill.splitCash = split.cash;
    bill.splitCard = split.card;
    bill.splitCredit = split.credit;
    bill.zoneCharge = zoneCharge;
    if (zoneCharge > 0 && options.chargeZone) bill.zoneName = options.chargeZone->name;
    bill.deliveryCharge = options.deliveryCharge;
    bill.discountAmount = discount;
    // The loyalty type is kept even when the discount is 0, while value and reason are stored only
    // with a discount above 0.
    if (discount > 0 || cart.discountType == QStringLiteral("loyalty")) bill.discountType = cart.discountType;
    if (discount > 0) {
        bill.discountValue = cart.discountValue;
        bill.discountReason = cart.discountReason;
    }
    bill.channel = cart.channel;
    bill.aggregatorRef = cart.aggregatorRef;
    if (cart.isAggregatorOrder() && cart.channel) {
        const double rate = commissionFor(*settings, *cart.channel);
        // A zero rate leaves the field unset instead of storing 0.
        if (rate > 0) bill.commissionRate = rate;
    }
    bill.kitchenOrderId = options.kitchenOrderId;
    bill.orderId = trimmedOrNone(options.orderId);
    if (options.delivery) {
        bill.deliveryAddress = nonEmpty(options.delivery->address);
        bill.customerPhone = nonEmpty(options.delivery->phone);
        bill.customerName = nonEmpty(options.delivery->name.trimmed());
    }
    if (!cart.isAggregatorOrder()) bill.loyaltyPhone = cart.loyaltyPhone;
    bill.staffName = staffName();
    if (options.deliveryOtp && !options.deliveryOtp->trimmed().isEmpty()) bill.deliveryOtp = options.deliveryOtp;
    // Reads the shift without waiting, so a provider that is still loading leaves the bill without
    // a session id.
    bill.sessionId = openSessionId();
    bill.counterId = activeBillingCounterId(*settings);
    if (options.buyer) {
        bill.buyerName = nonEmpty(options.buyer->name);
        bill.buyerTrn = nonEmpty(options.buyer->trn);
        bill.buyerAddress = nonEmpty(options.buyer->address);
    }
    bill.tipAmount = options.itemsOverride ? 0 : cart.tipAmount;
    bill.cardBrand = options.cardBrand;

    auto saving = detail::saveAndPush(std::move(bill));
    co_return co_await saving;
}

// Follows the arithmetic of mintBill without overrides, so the same cart, zone and delivery charge
// give the same figures on the pre-bill and the final bill. A change to the order of discount,
// zone charge and totals has to be made in both. Payment method, split parts, shift and counter
// are not filled in here.
Bill BillingService::buildProformaBill(const CurrentOrder &cart, const std::optional<Zone> &chargeZone,
                                       double deliveryCharge) const {
    const std::shared_ptr<RestaurantSettings> settings = SettingsRepository().getSettings();
    Bill bill;
    bill.id = ids::newUuid();
    bill.dateTime = DateTime::now();
    bill.orderType = cart.orderType;
    bill.tableNumber = cart.tableNumber;
    bill.seatNumber = cart.seatNumber;
    bill.channel = cart.channel;
    bill.aggregatorRef = cart.aggregatorRef;
    bill.items = cart.allFlattenedItems();
    bill.subtotal = sumOf(bill.items);
    const double discount = cart.discountAmountFor(bill.subtotal);
    bill.zoneCharge = zoneChargeOf(chargeZone, bill.subtotal - discount);
    // The bill already holds its subtotal and zone charge here, and both feed the totals, so those
    // assignments must stay above this call.
    const BillTotals totals =
        billing::billTotalsFor(*settings, {bill.subtotal, discount, bill.zoneCharge, deliveryCharge, cart.channel});
    waiter::applyTotals(bill, totals);
    bill.deliveryCharge = deliveryCharge;
    if (bill.zoneCharge > 0 && chargeZone) bill.zoneName = chargeZone->name;
    bill.discountAmount = discount;
    if (discount > 0) {
        bill.discountType = cart.discountType;
        bill.discountValue = cart.discountValue;
        bill.discountReason = cart.discountReason;
    }
    bill.staffName = staffName();
    return bill;
}

}  // namespace features::cashier
