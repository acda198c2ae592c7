// Cloud engine and client speed: small writes, listener fan-out, indexed range queries.
#include "cloud/client/firestore.h"
#include "cloud/client/in_process_transport.h"
#include "cloud/engine/engine.h"
#include "cloud/engine/memory_storage.h"
#include "cloud/engine/sqlite_storage.h"
#include "cloud/value/codec.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace cloud;

namespace {

// Argument 0: memory storage, 1: SQLite storage (a file in a temporary folder).
struct Store {
    // Declared before the engine so that it is destroyed after it: the SQLite file is let go
    // before its folder is removed.
    QTemporaryDir dir;
    std::shared_ptr<engine::Engine> engine;
    // Any kind other than 0 selects SQLite, in line with storageLabel.
    explicit Store(int64_t kind) {
        std::unique_ptr<engine::Storage> s;
        if (kind == 0)
            s = std::make_unique<engine::MemoryStorage>();
        else
            s = std::make_unique<engine::SqliteStorage>(dir.filePath("bench.sqlite"));
        engine = std::make_shared<engine::Engine>(std::move(s));
    }
};

const char *storageLabel(int64_t kind) {
    return kind == 0 ? "memory" : "sqlite";
}

// Five fields of mixed types, the same for a given index. The benchmarks add their own fields
// where they need them.
QVariantMap smallDocument(int i) {
    return {{"status", "placed"}, {"table", i % 20}, {"total", 120.5 + i}, {"waiter", "ravi"}, {"rush", false}};
}

Write setWrite(const QString &path, QVariantMap data) {
    return Write{Write::Kind::Set, path, std::move(data), false, {}};
}

void BM_EngineSmallWrites(benchmark::State &state) {
    Store store(state.range(0));
    const Caller caller;
    int i = 0;
    for (auto _ : state) {
        // A new path each time, so this measures creating documents, one per commit, and the
        // collection grows with the iterations.
        store.engine->commit(caller,
                             CommitRequest{{setWrite(QStringLiteral("orders/o%1").arg(i), smallDocument(i))}, {}, 0});
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(storageLabel(state.range(0)));
}
// Wall time, because a thread that waits for the disk uses no CPU time and SQLite would look
// faster than it is.
BENCHMARK(BM_EngineSmallWrites)->Arg(0)->Arg(1)->UseRealTime();

// One write, delivered to 1,000 listeners of its collection (each holding 100 documents).
void BM_EngineFanOutTo1000Listeners(benchmark::State &state) {
    Store store(state.range(0));
    const Caller caller;
    std::vector<Write> seed;
    for (int i = 0; i < 100; ++i) seed.push_back(setWrite(QStringLiteral("orders/o%1").arg(i), smallDocument(i)));
    // All 100 documents go in with one commit, before a listener exists.
    store.engine->commit(caller, CommitRequest{seed, {}, 0});
    int64_t delivered = 0;
    QuerySpec q;
    q.collectionId = "orders";
    for (int l = 0; l < 1000; ++l)
        store.engine->listen(caller, ListenTarget{{}, q}, [&](const TargetChange &) { ++delivered; });
    // Drops whatever was delivered when the listeners were added, so the check at the end counts
    // the timed writes alone.
    delivered = 0;
    int i = 0;
    for (auto _ : state) {
        // An increment changes the stored value each time, so no write leaves its document as it
        // was.
        QVariantMap fields{{"total", FieldValue::increment(1)}};
        store.engine->commit(
            caller,
            CommitRequest{
                {Write{Write::Kind::Update, QStringLiteral("orders/o%1").arg(i++ % 100), fields, false, {}}}, {}, 0});
    }
    // The count is compared directly after the loop, with no events handled between, so it also
    // requires that commit has called all listeners by the time it returns. Ten writes must give
    // 10,000 deliveries.
    if (delivered != state.iterations() * 1000) state.SkipWithError("a listener missed a change");
    state.SetLabel(storageLabel(state.range(0)));
}
BENCHMARK(BM_EngineFanOutTo1000Listeners)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same through the client: from a write on one device until 1,000 listeners of another
// device's collection have their snapshots.
void BM_ClientWriteToDeliveryAt1000Listeners(benchmark::State &state) {
    Store store(state.range(0));
    // Two transports on one engine stand for two devices, so a change has to go through the engine
    // to reach the reader.
    auto writerLink = std::make_shared<InProcessTransport>(store.engine);
    auto readerLink = std::make_shared<InProcessTransport>(store.engine);
    Firestore writer = Firestore::connect(writerLink);
    Firestore reader = Firestore::connect(readerLink);
    std::vector<Write> seed;
    for (int i = 0; i < 100; ++i) seed.push_back(setWrite(QStringLiteral("orders/o%1").arg(i), smallDocument(i)));
    store.engine->commit(Caller{}, CommitRequest{seed, {}, 0});
    int64_t delivered = 0;
    std::vector<ListenerRegistration> regs;
    // The registrations are kept for the whole run and removed after it. The loop below them waits
    // for the first snapshots, so that they do not count towards a timed write.
    for (int l = 0; l < 1000; ++l)
        regs.push_back(reader.collection("orders").listen([&](const QuerySnapshot &) { ++delivered; }));
    while (delivered < 1000) QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        // Reset before the write; the iteration ends when the count is back at 1,000.
        delivered = 0;
        // The result is kept in a variable while events are handled, but it is not waited for: the
        // time ends with the deliveries, not with the writer's confirmation.
        auto write =
            writer.doc(QStringLiteral("orders/o%1").arg(i++ % 100)).update({{"total", FieldValue::increment(1)}});
        while (delivered < 1000) QCoreApplication::processEvents();
    }
    for (auto &r : regs) r.remove();
    state.SetLabel(storageLabel(state.range(0)));
}
BENCHMARK(BM_ClientWriteToDeliveryAt1000Listeners)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A till following a day's bills: one bill changes on another device, until the till's listener
// has its snapshot, with 100, 1,000 or 5,000 bills in the result.
void BM_ListenedQueryTurnOverADaysBills(benchmark::State &state) {
    // Memory storage throughout, since the argument of this benchmark is the number of bills and
    // not the kind of store.
    Store store(0);
    auto writerLink = std::make_shared<InProcessTransport>(store.engine);
    auto tillLink = std::make_shared<InProcessTransport>(store.engine);
    Firestore writer = Firestore::connect(writerLink);
    Firestore till = Firestore::connect(tillLink);
    const int bills = int(state.range(0));
    std::vector<Write> seed;
    for (int i = 0; i < bills; ++i) {
        QVariantMap bill = smallDocument(i);
        // Zero padding makes text order match number order: B00042 sorts before B00100, where B42
        // would come after B100.
        bill["billNumber"] = QStringLiteral("B%1").arg(i, 5, 10, QLatin1Char('0'));
        bill["items"] = QVariantList{QVariantMap{{"name", "Masala Dosa"}, {"qty", 2}, {"price", 80.0}},
                                     QVariantMap{{"name", "Filter Coffee"}, {"qty", 1}, {"price", 30.0}}};
        seed.push_back(setWrite(QStringLiteral("bills/b%1").arg(i), bill));
    }
    store.engine->commit(Caller{}, CommitRequest{seed, {}, 0});
    int64_t turns = 0;
    // The query has no limit, so its result holds all the bills and the argument sets its size.
    auto reg = till.collection("bills").orderBy("billNumber").listen([&](const QuerySnapshot &) { ++turns; });
    while (turns < 1) QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        // Remembers the count, so the wait below ends at the first snapshot after this write.
        const int64_t before = turns;
        // Changes the total and not the bill number, so the bill keeps its place in the ordered
        // result.
        auto write =
            writer.doc(QStringLiteral("bills/b%1").arg(i++ % bills)).update({{"total", FieldValue::increment(1)}});
        while (turns == before) QCoreApplication::processEvents();
    }
    reg.remove();
}
BENCHMARK(BM_ListenedQueryTurnOverADaysBills)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// Turns a count of minutes into a date text that sorts in time order, with months of 28 days so
// that no invalid date can occur. Minute 150,000 gives month 3 + 1, day 104 % 28 + 1 = 21 and hour
// 4: 2024-04-21T04:00:00.000. After 483,840 minutes the months start again.
QString isoAt(int minute) {
    return QStringLiteral("2024-%1-%2T%3:%4:00.000")
        .arg(1 + minute / (60 * 24 * 28) % 12, 2, 10, QLatin1Char('0'))
        .arg(1 + minute / (60 * 24) % 28, 2, 10, QLatin1Char('0'))
        .arg(minute / 60 % 24, 2, 10, QLatin1Char('0'))
        .arg(minute % 60, 2, 10, QLatin1Char('0'));
}

// 100,000 bills; the newest 50 since a date, read through the "dateTime" index.
void BM_RangeQueryLimit50Over100kDocuments(benchmark::State &state) {
    Store store(state.range(0));
    const Caller caller;
    // Ten commits of 10,000 documents each, all before the timing starts.
    for (int chunk = 0; chunk < 10; ++chunk) {
        std::vector<Write> writes;
        for (int i = chunk * 10000; i < (chunk + 1) * 10000; ++i) {
            QVariantMap bill = smallDocument(i);
            // Bills are three minutes apart. The last is at minute 299,997, below the point where
            // isoAt starts again, so a higher index means a later date.
            bill.insert("dateTime", isoAt(i * 3));
            writes.push_back(setWrite(QStringLiteral("bills/b%1").arg(i, 6, 10, QLatin1Char('0')), bill));
        }
        store.engine->commit(caller, CommitRequest{writes, {}, 0});
    }
    QuerySpec q;
    q.collectionId = "bills";
    // Minute 150,000 belongs to bill 50,000, so half of the bills match the filter. The descending
    // order and the limit then leave the newest 50, bills 99,950 to 99,999.
    q.filters.push_back({FieldPath::parse("dateTime"), Op::GreaterOrEqual, isoAt(150000)});
    q.orders.push_back({FieldPath::parse("dateTime"), Desc});
    q.limit = 50;
    for (auto _ : state) {
        auto result = store.engine->runQuery(caller, q);
        // A short result would mean that the query did less work than the benchmark claims to
        // time.
        if (result.documents.size() != 50) state.SkipWithError("wrong result size");
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(storageLabel(state.range(0)));
}
BENCHMARK(BM_RangeQueryLimit50Over100kDocuments)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A document of `state.range(0)` fields through the stored form and the wire form, there and
// back; the fitted complexity must come out linear (the limit allows 20,000 fields).
void BM_WideDocumentEncodeAndDecode(benchmark::State &state) {
    QVariantMap doc;
    for (int i = 0; i < state.range(0); ++i) doc.insert(QStringLiteral("item_%1").arg(i, 6, 10, QLatin1Char('0')), i);
    for (auto _ : state) {
        // The wire form starts from the decoded map, so both round trips run one after the other
        // and depend on each other's output.
        const QVariantMap back = cloud::codec::decodeMap(cloud::codec::encodeMap(doc));
        const QVariant wire = cloud::codec::fromCbor(cloud::codec::toCbor(back));
        benchmark::DoNotOptimize(wire);
    }
    // Gives the library the field count to fit the times against; without it no complexity could
    // be computed.
    state.SetComplexityN(state.range(0));
}
// The widest document allowed written again and again: what one such write holds the server for.
void BM_EngineWidestDocumentWrite(benchmark::State &state) {
    Store store(state.range(0));
    QVariantMap doc;
    for (int i = 0; i < 20'000; ++i) doc.insert(QStringLiteral("f%1").arg(i), i);
    int n = 0;
    for (auto _ : state) {
        // One field gets a new value, yet the set carries the whole document, so all 20,000 fields
        // are handled at each write.
        doc.insert("f0", ++n);
        store.engine->commit(Caller{}, CommitRequest{{setWrite("restaurants/ra/bills/wide", doc)}, {}, 0});
    }
    state.SetLabel(storageLabel(state.range(0)));
}
BENCHMARK(BM_EngineWidestDocumentWrite)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The sizes between 1,250 and 20,000 fields give the linear fit several points to work with.
BENCHMARK(BM_WideDocumentEncodeAndDecode)
    ->RangeMultiplier(2)
    ->Range(1250, 20000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // The client benchmarks wait by handling events, which needs an application object. No widgets
    // are used, so the core one is enough.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
