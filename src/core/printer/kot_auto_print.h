#pragma once

#include "core/printer/printer_service_notifier.h"
#include "models/restaurant_settings.h"
#include "models/waiter_order.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The cloud's answer to a kitchen-ticket claim.
enum class KotClaimAnswer {
    held,     // confirmed: this device prints the ticket
    refused,  // another device holds it
    assumed,  // the cloud could not be reached; nothing confirmed
};

// What the automatic kitchen printing reads and writes outside the printer service. Read at
// every list, never watched.
struct KotAutoPrintEnv {
    std::function<QCoro::Task<KotClaimAnswer>(QString orderId, QString deviceId)> claim;
    std::function<void(QString orderId, QString deviceId)> release;  // not awaited
    std::function<QString()> deviceId;                                // "" until resolved
    std::function<QString()> shopKotDeviceId;                         // "" when the shop names none
    std::function<std::optional<QString>()> role;                     // none when nobody is signed in
    std::function<std::optional<QString>(int64_t tableNumber)> zoneName;
    std::function<RestaurantSettings()> settings;
    std::function<void(QString text, bool error)> show;  // the root messenger
    std::function<std::shared_ptr<PrinterServiceNotifier>()> printer;
};

// The tickets this device claimed outside the listener (the counter's send, the delivery desk),
// shared by every caller of the process.
namespace kot_claims {
void markLocal(const QString &orderId);
void unmarkLocal(const QString &orderId);
bool isLocal(const QString &orderId);
bool claimedByListener(const QString &orderId);
// Both sets: already claimed on this device.
bool alreadyClaimed(const QString &orderId);
void resetForTests();

// How a claim reaches the order document; installed once at start.
struct Writer {
    std::function<void(QString orderId, QString deviceId)> claim;    // started, not awaited
    std::function<void(QString orderId, QString deviceId)> release;  // started, not awaited
    std::function<QString()> deviceId;
};
void setWriter(Writer writer);
// The counter's send and the delivery desk: claimed here, written in the background, so their
// own tickets print offline too.
void claimKotFor(const QString &orderId);
void unclaimKotFor(const QString &orderId);
inline bool kotAlreadyClaimed(const QString &orderId) { return alreadyClaimed(orderId); }
}  // namespace kot_claims

// 250 ms plus the device id's hash modulo 1200 ms; the same on every run of a device.
int64_t claimJitterMs(const QString &deviceId);
bool deviceMayAutoPrintKot(const QString &shopDeviceId, bool autoPrintHere, const std::optional<QString> &role,
                           const QString &myDeviceId, bool usesNetworkPrinter);

// Prints the kitchen ticket of every new active order once, on the device allowed to.
class KotAutoPrinter {
public:
    static constexpr int64_t kNumberWaitMs = 4'000;

    explicit KotAutoPrinter(KotAutoPrintEnv env) : env_(std::move(env)) {}
    KotAutoPrinter(const KotAutoPrinter &) = delete;
    KotAutoPrinter &operator=(const KotAutoPrinter &) = delete;
    ~KotAutoPrinter();

    // One delivered list of active orders. An order held for its claim delay or its number is
    // looked at again on its own timer with the last list, so a ticket never waits for the next
    // change of the list.
    void onList(const std::vector<WaiterOrder> &orders);

private:
    // The time until the first held order may go on; none when nothing is held.
    std::optional<int64_t> consider(const WaiterOrder &order, const RestaurantSettings &settings, bool hasNew);
    void retryAfter(int64_t delayMs);
    QCoro::Task<> claimAndPrint(WaiterOrder order, RestaurantSettings settings, std::optional<QString> zone);
    void notify(const QString &text, bool error, bool hasNew);

    KotAutoPrintEnv env_;
    QSet<QString> handled_;
    QHash<QString, int64_t> holdMarks_;
    bool primed_ = false;
    bool warned_ = false;
    std::vector<WaiterOrder> lastList_;
    uint64_t retryTimer_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
