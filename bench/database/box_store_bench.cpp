// The box store with years of bills: opening a box of bill records (about 1 KB each; 100,000
// unless ZERBANO_BENCH_BILLS says; random ids, as a till mints them, so the open sorts its
// frames by key) as the till does, each bill decoded when first read, beside
// the floor of only mapping its file and walking its frames; the first questions of the bill
// index after an open; the resident size with every index; appending one bill (flushed);
// compacting the box.
#include "bill_count.h"
#include "bill_id.h"
#include "core/database/database_service.h"
#include "core/database/repositories/bill_index.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

namespace {

using testing_support::runTask;
const int kBills = bench::billCount(100'000);

Bill sampleBill(int n) {
    Bill bill;
    bill.id = bench::billId(n);
    bill.billNumber = QString("INV-2025-%1").arg(n, 6, 10, QChar('0'));
    bill.dateTime = DateTime::local(2025, 1, 1).addSeconds(int64_t(n) * 300);
    bill.orderType = "Dining";
    bill.tableNumber = n % 24 + 1;
    const char *dishes[] = {"Paneer Butter Masala", "Garlic Naan", "Veg Biryani", "Sweet Lassi"};
    for (int i = 0; i < 4; ++i) {
        BillItem item;
        item.menuItemId = QString("item-%1-%2").arg(i).arg(n % 97);
        item.name = dishes[i];
        item.price = 120 + 35 * i;
        item.quantity = 1 + (n + i) % 3;
        item.isVeg = true;
        item.variationName = i == 2 ? std::optional<QString>("Full") : std::nullopt;
        item.note = i == 0 ? std::optional<QString>("Less spicy, no onion") : std::nullopt;
        bill.items.push_back(item);
    }
    bill.subtotal = 1240;
    bill.cgst = 31;
    bill.sgst = 31;
    bill.total = 1302;
    bill.paymentMethod = "UPI";
    bill.isPrinted = true;
    bill.zoneName = "Terrace";
    bill.kitchenOrderId = QString("kot-%1").arg(n);
    bill.customerPhone = "9876543210";
    bill.customerName = "Anita Sharma";
    bill.sessionId = "session-2025-01-01-counter-1";
    bill.staffName = "Ravi";
    bill.channel = "dine_in";
    bill.counterId = "counter-1";
    return bill;
}

int64_t encodedSize(const Bill &bill, const box::TypeRegistry &types) {
    QByteArray frame;
    box::appendRecordFrame(frame, box::Key(bill.id), BillAdapter::write(bill), types);
    return frame.size();
}

// Heap bytes in use, and the peak resident size of the process since the last reset.
int64_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return int64_t(m.uordblks + m.hblkhd);
}
int64_t peakResident() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    }
    return 0;
}
void resetPeak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::unique_ptr<box::BoxStore> storeAt(const QString &folder) {
    auto store = std::make_unique<box::BoxStore>();
    store->setFolder(folder);
    DatabaseService::registerRecordKinds(*store);
    return store;
}

// A folder holding the bills box, written once for all benchmarks: its frames straight into the
// file, so no box holds a million bills in this process before the open is measured.
const QString &billsFolder() {
    static QTemporaryDir dir;
    static bool written = false;
    if (!written) {
        box::BoxStore kinds;
        DatabaseService::registerRecordKinds(kinds);
        QFile file(dir.filePath("bills.box"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write the bills box");
        QByteArray frames;
        for (int n = 0; n < kBills; ++n) {
            const Bill bill = sampleBill(n);
            box::appendRecordFrame(frames, box::Key(bill.id), BillAdapter::write(bill), kinds.types());
            if (frames.size() > (8 << 20) || n + 1 == kBills) {
                file.write(frames);
                frames.clear();
            }
        }
        file.close();
        written = true;
    }
    static const QString path = dir.path();
    return path;
}

void BM_OpenBillsBox(benchmark::State &state) {
    const QString folder = billsFolder();
    const double fileBytes = double(QFile(folder + "/bills.box").size());
    double held = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = storeAt(folder);
        resetPeak();
        const int64_t heapBefore = heapInUse();
        const int64_t residentBefore = peakResident();
        state.ResumeTiming();
        box::TypedBox<Bill> &bills = *runTask(store->openBox<Bill>("bills", box::Decoding::whenRead));
        state.PauseTiming();
        if (bills.count() != kBills) state.SkipWithError("the box lost bills");
        held = double(heapInUse() - heapBefore);
        peak = double(peakResident() - residentBefore);
        store.reset();
        state.ResumeTiming();
        if (state.error_occurred()) break;
    }
    state.counters["bills"] = kBills;
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["bytes_per_bill"] = fileBytes / kBills;
    state.counters["held_x_file"] = held / fileBytes;  // memory the open box keeps
    state.counters["peak_x_file"] = peak / fileBytes;  // resident peak while opening
    state.counters["held_MiB"] = held / (1 << 20);
    state.counters["peak_MiB"] = peak / (1 << 20);
}
BENCHMARK(BM_OpenBillsBox)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The floor of any open that looks at every frame: the file mapped and the frame walk, no CRC,
// no key, no decode.
void BM_OpenFloorReadFileAndFrames(benchmark::State &state) {
    const QString folder = billsFolder();
    for (auto _ : state) {
        box::BoxFile file(folder, "bills");
        const box::FileView bytes = file.open();
        const std::vector<box::FrameSpan> spans = box::frameSpans(bytes.data(), bytes.size());
        if (spans.size() != std::size_t(kBills)) state.SkipWithError("the frames do not match the bills");
        benchmark::DoNotOptimize(spans.data());
    }
    state.counters["bills"] = kBills;
}
BENCHMARK(BM_OpenFloorReadFileAndFrames)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The bill index's first questions after an open, each on a fresh store: a day's bills, a bill
// number, a kitchen order, whether an order has a bill and its number, a series' highest number; then warm. The
// index comes from the bills (source 0: file removed), from its file at the question (1), or
// from its file prepared off the UI thread after the open, as the till does after its first
// frame (2; prepare_ms is how long that took in all, ui_stall_ms the longest the event loop
// waited meanwhile, as a 1 ms timer on the UI thread sees it).
void BM_FirstQuestionAfterOpen(benchmark::State &state) {
    const QString folder = billsFolder();
    const int question = int(state.range(0));
    const bool fromFile = state.range(1) != 0;
    const bool prepared = state.range(1) == 2;
    const QString indexPath = bill_index_file::pathFor(folder + "/bills.box");
    const DateTime day = DateTime::local(2025, 1, 1).addSeconds(int64_t(kBills / 2) * 300);
    const auto ask = [&](box::TypedBox<Bill> &bills) {
        const BillIndex &index = BillIndex::of(bills);
        switch (question) {
            case 0: {
                const int64_t from = day.microsecondsSinceEpoch();
                return int64_t(index.between(from, from + 86'400'000'000LL, false).size());
            }
            case 1:
                return int64_t(index.withBillNumber(sampleBill(kBills / 3).billNumber).size());
            case 2:
                return int64_t(index.withKitchenOrder(sampleBill(kBills / 3).kitchenOrderId.value()).size());
            case 3:
                return int64_t(int64_t(index.hasKitchenOrder(sampleBill(kBills / 5).kitchenOrderId.value())) + index.billNumbersOfKitchenOrders({sampleBill(kBills / 5).kitchenOrderId.value()}).size());
            default:
                return index.highestNumber("INV-2025-");
        }
    };
    double cold = 0;
    double preparing = 0;
    double stall = 0;
    std::vector<double> warm;
    for (auto _ : state) {
        state.PauseTiming();
        if (!fromFile) QFile::remove(indexPath);
        if (fromFile && !QFile::exists(indexPath)) {
            auto writing = storeAt(folder);
            BillIndex::of(*runTask(writing->openBox<Bill>("bills", box::Decoding::whenRead)));
            BillIndex::close();
        }
        auto store = storeAt(folder);
        box::TypedBox<Bill> &bills = *runTask(store->openBox<Bill>("bills", box::Decoding::whenRead));
        QElapsedTimer timer;
        if (prepared) {
            QElapsedTimer sinceTick;
            QTimer ticks;
            ticks.setInterval(1);
            QObject::connect(&ticks, &QTimer::timeout, [&] {
                stall = std::max(stall, double(sinceTick.nsecsElapsed()) / 1e6);
                sinceTick.start();
            });
            timer.start();
            sinceTick.start();
            ticks.start();
            runTask(BillIndex::prepare([&bills] { return &bills; }, {"INV-2025-"}));
            ticks.stop();
            stall = std::max(stall, double(sinceTick.nsecsElapsed()) / 1e6);
            preparing = std::max(preparing, double(timer.nsecsElapsed()) / 1e6);
            if (!BillIndex::isReadyFor(bills)) state.SkipWithError("the index was not prepared");
        }
        state.ResumeTiming();
        timer.start();
        benchmark::DoNotOptimize(ask(bills));
        cold = std::max(cold, double(timer.nsecsElapsed()) / 1e6);
        timer.start();
        benchmark::DoNotOptimize(ask(bills));
        warm.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        const BillIndex &index = BillIndex::of(bills);
        if ((index.source() == BillIndex::Source::file) != fromFile)
            state.SkipWithError("the index came from elsewhere");
        BillIndex::close();
        store.reset();
        state.ResumeTiming();
        if (state.error_occurred()) break;
    }
    std::sort(warm.begin(), warm.end());
    state.counters["bills"] = kBills;
    state.counters["cold_max_ms"] = cold;
    state.counters["warm_median_ms"] = warm[warm.size() / 2];
    if (prepared) {
        state.counters["prepare_ms"] = preparing;
        state.counters["ui_stall_ms"] = stall;
    }
}
BENCHMARK(BM_FirstQuestionAfterOpen)
    ->ArgNames({"question", "source"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The process's resident size now.
int64_t resident() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    }
    return 0;
}

// What the till holds once its bills box is open and every index of the bills is ready (from its
// file, prepared as after the first frame) and asked once: a day's bills, a number, a kitchen
// order, whether an order has a bill and its number, and a series' highest number.
void BM_ResidentWithEveryIndex(benchmark::State &state) {
    const QString folder = billsFolder();
    {
        auto writing = storeAt(folder);
        BillIndex::of(*runTask(writing->openBox<Bill>("bills", box::Decoding::whenRead))).waitForFile();
        BillIndex::close();
    }
    double held = 0, total = 0, heap = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const int64_t before = resident();
        const int64_t heapBefore = heapInUse();
        auto store = storeAt(folder);
        box::TypedBox<Bill> &bills = *runTask(store->openBox<Bill>("bills", box::Decoding::whenRead));
        runTask(BillIndex::prepare([&bills] { return &bills; }, {"INV-2025-"}));
        const BillIndex &index = BillIndex::of(bills);
        const int64_t from = DateTime::local(2025, 1, 1).addSeconds(int64_t(kBills / 2) * 300).microsecondsSinceEpoch();
        benchmark::DoNotOptimize(index.between(from, from + 86'400'000'000LL, false).size());
        benchmark::DoNotOptimize(index.withBillNumber(sampleBill(kBills / 3).billNumber).size());
        benchmark::DoNotOptimize(index.withKitchenOrder(sampleBill(kBills / 4).kitchenOrderId.value()).size());
        benchmark::DoNotOptimize(int64_t(index.hasKitchenOrder(sampleBill(kBills / 5).kitchenOrderId.value())) + index.billNumbersOfKitchenOrders({sampleBill(kBills / 5).kitchenOrderId.value()}).size());
        benchmark::DoNotOptimize(index.highestNumber("INV-2025-"));
        if (index.source() != BillIndex::Source::file) state.SkipWithError("the index was not read from its file");
        malloc_trim(0);
        held = double(resident() - before);
        heap = double(heapInUse() - heapBefore);
        total = double(resident());
        state.PauseTiming();
        BillIndex::close();
        store.reset();
        state.ResumeTiming();
        if (state.error_occurred()) break;
    }
    state.counters["bills"] = kBills;
    state.counters["held_MiB"] = held / (1 << 20);
    state.counters["heap_MiB"] = heap / (1 << 20);  // of it, what the heap hands out
    state.counters["process_MiB"] = total / (1 << 20);
}
BENCHMARK(BM_ResidentWithEveryIndex)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_AppendBill(benchmark::State &state) {
    auto store = storeAt(billsFolder());
    box::TypedBox<Bill> &bills = *runTask(store->openBox<Bill>("bills", box::Decoding::whenRead));
    std::vector<double> samples;
    int n = kBills + 1'000'000;
    for (auto _ : state) {
        auto bill = std::make_shared<Bill>(sampleBill(n++));
        const auto start = std::chrono::steady_clock::now();
        runTask(bills.put(bill->id, bill));
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        samples.push_back(took.count());
    }
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples[samples.size() / 2];
    state.counters["p90_ms"] = samples[samples.size() * 9 / 10];
    state.counters["bytes_per_bill"] = double(encodedSize(sampleBill(0), store->types()));
    runTask(bills.removeAll([&] {
        std::vector<box::Key> keys;
        for (int i = kBills + 1'000'000; i < n; ++i) keys.push_back(sampleBill(i).id);
        return keys;
    }()));
}
BENCHMARK(BM_AppendBill)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

void BM_CompactBillsBox(benchmark::State &state) {
    const QString folder = billsFolder();
    QTemporaryDir copyDir;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copyDir.filePath("bills.box"));
        QFile::copy(folder + "/bills.box", copyDir.filePath("bills.box"));
        box::BoxFile file(copyDir.path(), "bills");
        const box::FileView bytes = file.open();
        const box::FrameScan scan = box::scanFrames(bytes.data(), bytes.size());
        std::vector<box::FrameSpan> live;
        for (std::size_t i = 0; i < scan.frames.size(); i += 2) {  // every other bill still live
            live.push_back({scan.frames[i].offset, scan.frames[i].length});
        }
        state.ResumeTiming();
        file.compact(live);
    }
}
BENCHMARK(BM_CompactBillsBox)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
