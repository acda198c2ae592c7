#pragma once

// The one place bills are minted: numbered in this device's counter series, totalled by the
// region's rules, stamped with shift, counter and staff, stored and pushed.

#include "core/state/state_fwd.h"
#include "core/utils/result.h"
#include "features/cashier/order/current_order.h"
#include "models/bill.h"
#include "models/staff.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

struct RestaurantSettings;
struct WaiterOrder;

namespace features::cashier {

// The customer of a delivery, or a credit customer given with an empty address.
struct BillDelivery {
    QString address;
    QString name;
    QString phone;
};

// The company buyer of a business-to-business tax invoice.
struct BillBuyer {
    QString address;
    QString name;
    QString trn;
};

struct GenerateBillOptions {
    std::optional<BillBuyer> buyer{};
    std::optional<QString> cardBrand{};
    std::optional<Zone> chargeZone{};
    std::optional<BillDelivery> delivery{};
    double deliveryCharge = 0;
    std::optional<QString> deliveryOtp{};
    std::optional<double> discountOverride{};
    std::optional<std::vector<BillItem>> itemsOverride{};
    std::optional<QString> kitchenOrderId{};
    std::optional<QString> orderId{};
    std::optional<QString> paymentMethodOverride{};
    std::optional<double> zoneChargeOverride{};
};

struct CreditCustomer {
    QString name;
    QString phone;
};

struct DeliveryBillOptions {
    std::optional<CreditCustomer> creditCustomer{};
    std::optional<QString> methodOverride{};
    double splitCash = 0;
    bool unattended = false;
};

// The shift and counter of a bill that no cashier of this counter makes.
struct UnattendedShift {
    std::optional<QString> counterId{};
    std::optional<QString> sessionId{};
    bool operator==(const UnattendedShift &) const = default;
};

// What the counter reads when a bill could not be made; the cause goes to the log.
inline const QString kBillFailed = QStringLiteral("Could not save the bill.");

class BillingService {
public:
    static constexpr int64_t kShiftWaitMs = 3000;

    // Reads the shift, the session and the credit book from `container` at each call.
    explicit BillingService(state::ProviderContainer &container) : container_(&container) {}

    // Takes the number first: a later failure leaves it used and on no bill. A cart with no
    // payment method at all is refused before the number, so it burns none. A failure is logged
    // here and answered with the short message the counter shows.
    QCoro::Task<utils::Result<Bill>> generateBill(CurrentOrder cart, GenerateBillOptions options = {}) const;
    // The unsaved pre-bill: no number, nothing stored or pushed.
    Bill buildProformaBill(const CurrentOrder &cart, const std::optional<Zone> &chargeZone = std::nullopt,
                           double deliveryCharge = 0) const;

    // One bill for the rounds of a seat closed together (one close batch).
    QCoro::Task<utils::Result<Bill>> generateBillFromClosedOrders(std::vector<WaiterOrder> orders,
                                                                  std::optional<Zone> zone) const;
    // The bill of one delivery or pickup order.
    QCoro::Task<Bill> generateDeliveryBillFromOrder(WaiterOrder order, DeliveryBillOptions options = {}) const;

    // Credit first, then cash, the card the rest; the cart's own card part is never read.
    static SplitParts splitParts(const CurrentOrder &cart, const std::optional<QString> &paymentMethodOverride,
                                 double total);

    // This counter's open shift as the provider holds it now; never waits.
    std::optional<QString> openSessionId() const;
    // Waits at most 3 s for the shift provider's first value.
    QCoro::Task<std::optional<QString>> resolveSessionId() const;
    // This counter's shift, else (with two or more counters) the lowest counter's open shift.
    QCoro::Task<UnattendedShift> resolveUnattendedShift(RestaurantSettings settings) const;
    // The open shift's cashier, else the signed-in name.
    std::optional<QString> staffName() const;

private:
    // The work of the two above; they throw on a failure.
    QCoro::Task<Bill> mintBill(CurrentOrder cart, GenerateBillOptions options) const;
    QCoro::Task<Bill> mintBillFromClosedOrders(std::vector<WaiterOrder> orders, std::optional<Zone> zone) const;

    state::ProviderContainer *container_;
};

// The zone charge of a cart bill: percent of `base`, else the flat charge; 0 without a zone.
double zoneChargeOf(const std::optional<Zone> &zone, double base);

}  // namespace features::cashier
