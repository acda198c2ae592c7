// What one commit of the widest document costs the engine on SQLite (the server's only commit
// lane is held that long): written whole again, and one field of it changed; each also as the
// server commits it, prepared beforehand on the restaurant's worker (only its turn is timed).
#include "cloud/engine/access_rules.h"
#include "cloud/engine/engine.h"
#include "cloud/engine/sqlite_storage.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <functional>
#include <vector>

using namespace cloud;
using namespace cloud::engine;

namespace {

const QString kPath = QStringLiteral("restaurants/ra/customers/wide");

CommitRequest widest() {
    QVariantMap fields;
    for (int i = 0; i < 20'000; ++i) fields.insert(QStringLiteral("f%1").arg(i), i);
    CommitRequest c;
    c.writes.push_back(Write{Write::Kind::Set, kPath, fields, false, {}});
    return c;
}

struct Store {
    QTemporaryDir dir;
    Engine engine{std::make_unique<SqliteStorage>(dir.filePath("cloud.sqlite"))};
    Caller owner{"ra", {{"restaurantUid", "ra"}, {"role", "owner"}, {"staffId", "ra"}}, false};
    Store() {
        engine.setAccessRule(restaurantAccessRule());
        engine.commit(owner, widest());
    }
};

CommitRequest oneField(int n) {
    CommitRequest one;
    one.writes.push_back(Write{Write::Kind::Update, kPath, {{"f7", n}}, false, {}});
    return one;
}

// The commit of `request(n)` at every iteration; `prepared`: as the server commits it, its
// preparation and what runs after it in the restaurant's turn (freeing the document it
// replaced) untimed.
template <class Request>
void commitEach(benchmark::State &state, Request request, bool prepared) {
    Store s;
    std::vector<std::function<void()>> afterwards;
    if (prepared)
        s.engine.setTurnRunner(
            &s, [&](const QString &, std::function<void()> work) { afterwards.push_back(std::move(work)); });
    int n = 0;
    for (auto _ : state) {
        Engine::CommitCall call{s.owner, request(++n), nullptr};
        if (prepared) {
            state.PauseTiming();
            call = s.engine.prepare(s.owner, call.request);
            state.ResumeTiming();
        }
        s.engine.commitGroup({call});
        if (prepared) {
            state.PauseTiming();
            for (auto &work : afterwards) work();
            afterwards.clear();
            call = {};
            state.ResumeTiming();
        }
    }
}

void BM_WidestWrittenAgain(benchmark::State &state) {
    const CommitRequest wide = widest();
    commitEach(
        state, [&](int) { return wide; }, state.range(0) != 0);
}
BENCHMARK(BM_WidestWrittenAgain)->Arg(0)->Arg(1)->ArgName("prepared")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OneFieldOfTheWidest(benchmark::State &state) {
    commitEach(state, oneField, state.range(0) != 0);
}
BENCHMARK(BM_OneFieldOfTheWidest)->Arg(0)->Arg(1)->ArgName("prepared")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
