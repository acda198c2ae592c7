// The application's automatic kitchen ticket on an in-process cloud: a new order for a table of a
// zone reaches a raw TCP printer on loopback with the zone's line, as SEND KOT prints it.
#include "app/kot_auto_print_provider.h"
#include "app/wiring/provider_overrides.h"
#include "core/database/repositories/settings_repository.h"
#include "core/device/device_info_service.h"
#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "platform/network_printer_link.h"
#include "support/engine_world.h"
#include "support/fake_printer_links.h"
#include "support/local_boxes.h"
#include "support/loopback_printer.h"

namespace {

class KotAutoPrintZoneTest : public testing_support::EngineWorld {
protected:
    KotAutoPrintZoneTest() : EngineWorld(DateTime::local(2026, 3, 14, 12, 0).microsecondsSinceEpoch()) {
        till = device();
        use(till);
    }

    WaiterOrder order(const QString &id, int64_t table) {
        WaiterOrder o;
        o.id = id;
        o.orderNumber = QStringLiteral("12");
        o.status = OrderStatus::placed;
        o.tableNumber = table;
        o.seatNumber = 1;
        o.waiterId = QStringLiteral("w1");
        o.createdAt = DateTime::now();
        o.updatedAt = o.createdAt;
        WaiterOrderItem dal;
        dal.menuItemId = QStringLiteral("m1");
        dal.name = QStringLiteral("Dal Tadka");
        dal.price = 120;
        o.items = {dal};
        return o;
    }

    // Bytes of every ticket the printer took, less the connect test.
    QByteArray tickets() const {
        QByteArray all;
        const QList<QByteArray> jobs = paper.jobs();
        for (qsizetype i = 1; i < jobs.size(); ++i) all += jobs[i];
        return all;
    }

    testing_support::LocalBoxes boxes;
    testing_support::EngineDevice till;
    testing_support::LoopbackPrinter paper;
};

TEST_F(KotAutoPrintZoneTest, ANewOrderForATerraceTablePrintsTheZoneLineOnTheNetworkPrinter) {
    put("restaurants/u1/zones/z1", {{"id", "z1"}, {"name", "Terrace"}, {"sortOrder", 0}});
    put("restaurants/u1/tables/t7", {{"id", "t7"}, {"number", 7}, {"zoneId", "z1"}});
    put("restaurants/u1/tables/t2", {{"id", "t2"}, {"number", 2}});
    auto settings = std::make_shared<RestaurantSettings>();
    settings->restaurantName = QStringLiteral("Spice Route");
    settings->autoPrintKot = true;
    settings->kotAutoPrintHere = true;
    settings->printerAddress = QStringLiteral("127.0.0.1:%1").arg(paper.port());
    run(SettingsRepository().saveSettings(settings));

    run(DeviceInfoService::warmUp());  // the claim names this device, as the printer's start-up reads it
    ASSERT_FALSE(DeviceInfoService::cachedDeviceId().isEmpty());
    PrinterServiceNotifier::resetCoolOffForTests();
    std::vector<state::Override> overrides = app_wiring::providerOverrides();
    overrides.push_back(printerLinksProvider.overrideWith([](state::Ref &) {
        return PrinterLinks{std::make_shared<TcpPrinterLink>(), nullptr, nullptr, nullptr};
    }));
    state::ProviderContainer container(overrides);
    PrinterServiceNotifier &printer = container.notifier(printerServiceProvider);
    ASSERT_TRUE(drive(printer.connectWifiPrinter(QStringLiteral("127.0.0.1"), paper.port()), clock.clock()));

    // The till starts with the day's list already there; only orders after it print.
    container.read(kotAutoPrintProvider);
    advance(100);
    put("restaurants/u1/waiter_orders/o1", order("o1", 7).toMap());
    put("restaurants/u1/waiter_orders/o2", order("o2", 2).toMap());
    // Within two seconds of the till's clock: the claim delay and the claim itself.
    for (int i = 0; i < 20 && paper.finished() < 3; ++i) {
        advance(100);
        spin(20);
    }
    ASSERT_EQ(paper.finished(), 3) << "two tickets after the connect test";
    const QByteArray bytes = tickets();
    EXPECT_EQ(bytes.count("ZONE: TERRACE"), 1) << bytes.toStdString() << "\ntable 2 has no zone";
    EXPECT_EQ(bytes.count("ZONE: "), 1);
}

}  // namespace
