/*
 * Times the raster path of a bill in two parts: drawing and packing a 30-line bill with Arabic
 * names, and packing alone on a ready pixel buffer. Comparing the two shows which share of the
 * work is packing, as far as the sizes are alike. The inputs are built before the measured loops.
 */
#include "core/printer/bill_ticket.h"
#include "core/printer/escstar_bands.h"
#include "core/utils/log.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

const QString kArabicNames[] = {
    QString::fromUtf8("\u062f\u062c\u0627\u062c \u0645\u0634\u0648\u064a"),
    QString::fromUtf8("\u0634\u0627\u064a \u0628\u0627\u0644\u0647\u064a\u0644"),
    QString::fromUtf8("\u062d\u0645\u0635 \u0628\u0627\u0644\u0637\u062d\u064a\u0646\u0629"),
};

// A 30-line bill with Arabic names: the drawn form at its heaviest common size.
Bill thirtyLineBill() {
    Bill b;
    b.billNumber = "ZRB0042";
    b.dateTime = DateTime::local(2025, 3, 5, 19, 45, 10);
    b.orderType = "Dining";
    b.tableNumber = 5;
    for (int i = 0; i < 30; ++i) {
        BillItem item;
        item.name = QStringLiteral("Item %1 Special").arg(i + 1);
        item.nameAr = kArabicNames[i % 3];
        item.price = 120 + i;
        item.quantity = 1 + i % 3;
        b.items.push_back(item);
        b.subtotal += item.total();
    }
    b.cgst = b.sgst = b.subtotal * 0.025;
    b.total = b.subtotal + b.cgst + b.sgst;
    b.paymentMethod = "Cash";
    return b;
}

RestaurantSettings arabicRestaurant() {
    RestaurantSettings s;
    s.restaurantName = QString::fromUtf8("Caf\u00e9 Al Noor");
    s.restaurantNameAr = QString::fromUtf8("\u0645\u0642\u0647\u0649 \u0627\u0644\u0646\u0648\u0631");
    s.paperWidth = 80;
    return s;
}

void BM_DrawAndPackArabicBill80mm(benchmark::State &state) {
    const Bill bill = thirtyLineBill();
    const RestaurantSettings settings = arabicRestaurant();
    for (auto _ : state) {
        // waitFor() turns an event loop until the task is done, so a round covers the whole
        // rendering even if it suspends.
        auto task = bill_ticket::renderImage(bill, settings, 576, {});
        benchmark::DoNotOptimize(QCoro::waitFor(task));
    }
}
BENCHMARK(BM_DrawAndPackArabicBill80mm)->Unit(benchmark::kMillisecond);

void BM_PackBands576x1500(benchmark::State &state) {
    // 3,456,000 bytes, four per pixel; the size must agree with the width and height passed to
    // packBands. All bytes are equal, so each pixel is the same.
    const QByteArray rgba(576 * 1500 * 4, char(0x80));
    for (auto _ : state) benchmark::DoNotOptimize(escstar::packBands(rgba, 576, 1500));
}
BENCHMARK(BM_PackBands576x1500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // The 0 leaves a platform already set in the environment in force. It has to precede
    // QGuiApplication, which picks the platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    setLogSink([](const QString &) {});  // one raster log line per iteration otherwise
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
