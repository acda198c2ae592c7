// What the server's start costs on a large store: SQLite's quick check and the full integrity
// check it runs before serving. The store is built once, of ZERBANO_BENCH_STORE_MB megabytes
// (1024 unless set), in a temporary folder.
#include "cloud/engine/sqlite_storage.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace cloud;
using namespace cloud::engine;

namespace {

// The folder lives as long as this struct and is deleted with it, so file stays a valid path only
// while the struct exists.
struct BuiltStore {
    QTemporaryDir dir;
    QString file;
    qint64 bytes = 0;
};

// Built on the first call and shared by both benchmarks. openWith calls it before its timed loop,
// so the building never counts as opening time.
BuiltStore &store() {
    static BuiltStore built = [] {
        BuiltStore b;
        b.file = b.dir.filePath(QStringLiteral("cloud.sqlite"));
        // An unset, non-numeric, zero or negative value falls back to 1024.
        const qint64 wantMb = qEnvironmentVariableIntValue("ZERBANO_BENCH_STORE_MB") > 0
                                  ? qEnvironmentVariableIntValue("ZERBANO_BENCH_STORE_MB")
                                  : 1024;
        SqliteStorage storage(b.file);
        const QString note(3800, QLatin1Char('n'));
        qint64 version = 0;
        int bill = 0;
        // The write-ahead log counts too, since fresh commits can sit there before they reach the
        // main file. The size is read only between batches, so the store may overshoot by up to
        // one batch, whose notes alone hold 7.6 million characters.
        while (QFileInfo(b.file).size() + QFileInfo(b.file + QStringLiteral("-wal")).size() < wantMb * 1024 * 1024) {
            std::vector<StorageWrite> writes;
            for (int i = 0; i < 2000; ++i, ++bill) {
                // Bills go round 50 restaurants: bill 51 becomes restaurants/r1/bills/B00000051.
                const QString path = QStringLiteral("restaurants/r%1/bills/B%2").arg(bill % 50).arg(bill, 8, 10, QLatin1Char('0'));
                const QVariantMap data{{"billNumber", bill}, {"note", note}, {"total", 10.5 * bill}};
                // The document carries version + 1, the same number the commit below reaches with
                // ++version.
                writes.push_back(StorageWrite{path, RemoteDocument{path, true, data, version + 1, {1, 0}, {1, 0}}});
            }
            storage.commit(writes, ++version, Timestamp{1, 0}, std::nullopt);
        }
        return b;
    }();
    return built;
}

void openWith(benchmark::State &state, IntegrityCheck check) {
    BuiltStore &b = store();
    for (auto _ : state) {
        // The storage is opened and destroyed inside the loop, so closing it is timed along with
        // the check.
        SqliteStorage storage(b.file, check);
        benchmark::DoNotOptimize(storage.lastVersion());
    }
    state.counters["store_mb"] = double(QFileInfo(b.file).size()) / (1024 * 1024);
}

void BM_OpenWithQuickCheck(benchmark::State &state) {
    openWith(state, IntegrityCheck::Quick);
}
void BM_OpenWithFullIntegrityCheck(benchmark::State &state) {
    openWith(state, IntegrityCheck::Full);
}

BENCHMARK(BM_OpenWithQuickCheck)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWithFullIntegrityCheck)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
