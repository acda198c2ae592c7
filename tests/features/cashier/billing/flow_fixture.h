#pragma once

// A till running the counter's sale flows: the billing world with the cashier's cart, the live
// kitchen orders, a scripted printer, a screen that records what the flows show, and an order
// number trigger the test may hold back.

#include "features/cashier/billing/billing_fixture.h"

#include "cloud/functions/order_number_trigger.h"
#include "core/printer/kot_auto_print.h"
#include "features/cashier/billing/counter_entries.h"
#include "features/cashier/billing/flows/counter_printer.h"
#include "features/cashier/billing/flows/flow_messenger.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/order/send_in_flight.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter/order/device_order_service.h"
#include "features/waiter/order/waiter_order_service.h"
#include "support/fake_printer_links.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace flow_testing {

using namespace billing_testing;
using features::waiter::WaiterOrderService;

inline const QString kOrders = QStringLiteral("restaurants/u1/waiter_orders");

// Every print the flows asked for; kitchen tickets answer `kotAnswer`, or wait for `holdKot`.
struct ScriptedPrinter {
    bool connected = true;
    utils::Result<KotPrint> kotAnswer{KotPrint::printed};
    testing_support::Gate *holdKot = nullptr;
    testing_support::Gate *holdBill = nullptr;  // receipts wait for it while it is shut
    std::vector<WaiterOrder> kots;
    std::vector<std::pair<Bill, ReceiptExtras>> bills;

    // Plain lambdas over member coroutines: a flow may drop its copy of the printer while a
    // print it started still runs.
    CounterPrinter counter() {
        CounterPrinter p;
        p.canPrint = [this] { return connected; };
        p.printKot = [this](WaiterOrder order, RestaurantSettings, std::optional<QString>) {
            return kot(std::move(order));
        };
        p.printBill = [this](Bill bill, RestaurantSettings, ReceiptExtras extras) {
            return receipt(std::move(bill), std::move(extras));
        };
        return p;
    }
    QCoro::Task<utils::Result<KotPrint>> kot(WaiterOrder order) {
        kots.push_back(order);
        if (holdKot && !holdKot->open) co_await holdKot->wait();
        co_return kotAnswer;
    }
    QCoro::Task<utils::Result<>> receipt(Bill bill, ReceiptExtras extras) {
        bills.emplace_back(bill, extras);
        if (holdBill && !holdBill->open) co_await holdBill->wait();
        if (connected) co_return utils::Result<>();
        co_return utils::Failure{"Could not print the bill.", "offline"};
    }
};

struct CreditEntry {
    QString name;
    QString phone;
    QString note;
    double amount = 0;
};

// The screen a flow started on: what it showed, and the answers of its dialogs.
struct RecordingScreen {
    bool shown = true;
    std::vector<SnackBarMessage> messages;
    std::vector<SuccessNotice> overlays;
    std::vector<QString> upiBills;
    std::optional<CreditInfo> creditAnswer;
    std::optional<DeliveryInfo> deliveryAnswer;
    BillConfirmChoice confirmAnswer = BillConfirmChoice::printAndSave;
    std::function<void()> whileConfirming;  // what other devices do while the dialog is up
    int confirmsAsked = 0;

    FlowMessenger messenger() {
        FlowMessenger::Sink sink;
        sink.shown = [this] { return shown; };
        sink.show = [this](const SnackBarMessage &m) { messages.push_back(m); };
        sink.hideCurrent = [] {};
        sink.overlay = [this](const SuccessNotice &o) { overlays.push_back(o); };
        sink.upi = [this](const Bill &bill, const QString &) { upiBills.push_back(bill.billNumber); };
        sink.askCreditCustomer = [this]() -> QCoro::Task<std::optional<CreditInfo>> { co_return creditAnswer; };
        sink.askDeliveryDetails = [this](std::optional<DeliveryInfo>) -> QCoro::Task<std::optional<DeliveryInfo>> {
            co_return deliveryAnswer;
        };
        sink.confirmBill = [this](BillConfirmLines) -> QCoro::Task<BillConfirmChoice> {
            ++confirmsAsked;
            if (whileConfirming) whileConfirming();
            co_return confirmAnswer;
        };
        return FlowMessenger(std::move(sink));
    }
    QStringList texts() const {
        QStringList all;
        for (const auto &m : messages) all << m.text;
        return all;
    }
    bool said(const QString &text) const { return texts().contains(text); }
    // Whether `text` was shown in strong red for 8 s (the message shown is in the failure).
    ::testing::AssertionResult alarmed(const QString &text) const {
        for (const auto &m : messages)
            if (m.text == text && m.tone == SnackBarMessage::Tone::error && m.durationMs == 8000)
                return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no 8 s red \"" << text.toStdString() << "\" among:\n"
                                             << texts().join("\n").toStdString();
    }
};

class FlowWorld : public BillingWorld {
protected:
    FlowWorld()
        : BillingWorld({counterPrinterProvider.overrideWith([this](state::Ref &) { return printer.counter(); }),
                        addCreditForCustomerProvider.overrideWith([this](state::Ref &) -> AddCreditForCustomer {
                            return [this](QString name, QString phone, QString note, double amount) -> QCoro::Task<> {
                                credits.push_back({name, phone, note, amount});
                                co_return;
                            };
                        }),
                        // The address book of the counter's entries is the test's `upsertCustomer`.
                        counterEntriesProvider.overrideWith([this](state::Ref &) {
                            CounterEntries entries;
                            entries.upsertCustomer = [this](QString name, QString phone, QString address) {
                                if (upsertCustomer) upsertCustomer(std::move(name), std::move(phone), std::move(address));
                            };
                            return entries;
                        })}) {
        numbers.emplace(*engine);
        kot_claims::resetForTests();
        live = container.listen(
            features::waiter::activeOrdersStreamProvider,
            state::Listener<state::AsyncValue<std::vector<WaiterOrder>>>([](const auto *, const auto &) {}));
        openShift(shift(QStringLiteral("s1"), QStringLiteral("1")));
        settle();
    }
    ~FlowWorld() override {
        live.close();
        kot_claims::resetForTests();
    }

    CurrentOrderNotifier &cart() { return container.notifier(currentOrderProvider); }
    const CurrentOrder &order() { return container.read(currentOrderProvider); }
    template <typename P>
    const auto &side(const P &provider) {
        return container.read(provider);
    }
    template <typename V>
    void setSide(V OrderSide::*piece, std::type_identity_t<V> value) {
        setOrderSide(container.notifier(orderSideProvider), piece, std::move(value));
    }
    template <typename Edit>
    void editSettings(Edit edit) {
        storeSettings(edit);
        container.notifier(settingsProvider).reload();
    }

    // A fresh cart of `type` (at the table and seat when both are given) holding `lines` in its
    // first set, each further set of `more` with its multiplier.
    void fill(std::vector<BillItem> lines, const QString &type = QStringLiteral("Parcel"), int64_t table = 0,
              int64_t seat = 0, std::vector<ParcelSet> more = {}) {
        cart().clearActiveSeat();
        if (type == QLatin1String("Dining") && table > 0 && seat > 0) {
            cart().selectTableAndSeat(table, seat);
            settle();
        } else {
            cart().setOrderType(type);
        }
        addLines(lines);
        for (const ParcelSet &set : more) {
            cart().addParcelSet();
            addLines(set.items);
            cart().setParcelQtyForSet(order().setCount() - 1, set.parcelQty);
        }
        cart().setActiveSet(0);
    }
    void addLines(const std::vector<BillItem> &lines) {
        for (const BillItem &l : lines) {
            MenuItem item;
            item.id = l.menuItemId;
            item.name = l.name;
            item.price = l.price;
            cart().addItemWithQty(item, l.quantity, 1, {}, AddItemOptions{.note = l.note});
        }
    }

    std::vector<QVariantMap> storedOrders() {
        std::vector<QVariantMap> orders;
        cloud::engine::ScanRequest request;
        request.collectionPath = kOrders;
        engine->storage().scan(request, [&orders](const QByteArray &, const cloud::RemoteDocument &doc) {
            orders.push_back(doc.data);
            return true;
        });
        return orders;
    }
    BillRepository::Bills bills() {
        return BillRepository().getByDateRange(DateTime::local(2000, 1, 1), DateTime::local(2100, 1, 1));
    }

    // The next kitchen order write stalls past the flows' 9 s bound: its first try is refused
    // after 1.5 s, its fallback lands at once but is confirmed only after 20 s.
    void stallNextKitchenWrite() {
        till.link->setLatencyMs(1500);
        auto tries = std::make_shared<int>(0);
        cloud::InProcessTransport *link = till.link.get();
        engine->setAccessRule(
            [tries, link](const cloud::Caller &, const cloud::engine::AccessRequest &r) -> std::optional<cloud::Error> {
                if (r.access != cloud::engine::Access::Create || !r.path.startsWith(kOrders)) return std::nullopt;
                if ((*tries)++ == 0) return cloud::Error(cloud::ErrorCode::PermissionDenied, QStringLiteral("not now"));
                link->setLatencyMs(20'000);
                return std::nullopt;
            });
    }
    // The stalled write's answers and events have all arrived; the cloud is quick again.
    void unstall() {
        engine->setAccessRule({});
        till.link->setLatencyMs(0);
        advance(21'000);
    }

    // Runs a flow to its end, moving the clock as its waits need.
    void flow(QCoro::Task<> task) { drive(std::move(task), clock.clock(), 100); }
    // Starts a flow without waiting; true once it ended.
    std::shared_ptr<bool> begin(QCoro::Task<> task) {
        auto done = std::make_shared<bool>(false);
        [](QCoro::Task<> t, std::shared_ptr<bool> out) -> QCoro::Task<> {
            co_await std::move(t);
            *out = true;
        }(std::move(task), done);
        return done;
    }

    ScriptedPrinter printer;
    RecordingScreen screen;
    std::function<void(QString name, QString phone, QString address)> upsertCustomer;
    std::vector<CreditEntry> credits;
    std::optional<cloud::functions::OrderNumberTrigger> numbers;
    state::ProviderSubscription live;
};

}  // namespace flow_testing
