// printBill of a text bill to a loopback TCP printer, from the call to the printer's last byte.

#include "core/database/database_service.h"
#include "core/printer/printer_service_notifier.h"
#include "platform/network_printer_link.h"
#include "support/loopback_printer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Twelve lines with quantities running 1, 2, 3 in turn. Each of the two taxes is 2.5 % of the
// subtotal, so a subtotal of 1000 gives 25 + 25 and a total of 1050.
Bill textBill() {
    Bill b;
    b.id = "bill-1";
    b.billNumber = "ZRB0042";
    b.dateTime = DateTime::local(2025, 3, 5, 19, 45, 10);
    b.orderType = "Dining";
    b.tableNumber = 5;
    for (int i = 0; i < 12; ++i) {
        BillItem item;
        item.name = QStringLiteral("Item %1 Special").arg(i + 1);
        item.price = 120 + i;
        item.quantity = 1 + i % 3;
        b.items.push_back(item);
        b.subtotal += item.total();
    }
    b.cgst = b.sgst = b.subtotal * 0.025;
    b.total = b.subtotal + b.cgst + b.sgst;
    b.paymentMethod = "Card";
    return b;
}

// Starts the task at once and blocks in a local event loop until it ends. The task and pointers
// are passed as parameters because the coroutine keeps those in its frame, while the lambda's own
// object is gone after the statement.
template <typename T>
void runToEnd(QCoro::Task<T> task) {
    QEventLoop loop;
    bool done = false;
    [](QCoro::Task<T> t, QEventLoop *l, bool *d) -> QCoro::Task<> {
        co_await std::move(t);
        *d = true;
        l->quit();
    }(std::move(task), &loop, &done);
    // A task that ended without waiting has already called quit(), which a loop not yet running
    // ignores; entering it then would never return.
    if (!done) loop.exec();
}

void BM_PrintTextBillToLoopback(benchmark::State &state) {
    QTemporaryDir dir;
    runToEnd(DatabaseService::initialize(BoxStorage::Places{dir.filePath("Local"), dir.filePath("Documents")}));
    {
        // The block destroys the service first, then the printer, both before the database is shut
        // down.
        testing_support::LoopbackPrinter printer;
        auto service = std::make_shared<PrinterServiceNotifier>(
            PrinterLinks{std::make_shared<TcpPrinterLink>(), nullptr, nullptr, nullptr}, false);
        runToEnd(service->connectWifiPrinter("127.0.0.1", printer.port()));
        RestaurantSettings settings;
        settings.restaurantName = "Spice Route";
        settings.paperWidth = 80;
        const Bill bill = textBill();
        // Counts from what the printer has finished so far, so anything caused by connecting is
        // not taken for a bill.
        int expected = printer.finished();
        for (auto _ : state) {
            ++expected;
            // The end of printBill does not end the round: the loop below turns events until the
            // printer has finished one more job.
            runToEnd(service->printBill(bill, settings));
            while (printer.finished() < expected) QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }
    DatabaseService::shutdown();
}
BENCHMARK(BM_PrintTextBillToLoopback)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    return 0;
}
