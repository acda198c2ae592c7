// The owner's assistant over a year of bills (200,000, about 550 a day, three lines each):
// each rule's answer, on memory and SQLite storage, and on PostgreSQL when ZERBANO_BENCH_POSTGRES
// names a scratch database (postgresql://user@host:port/db; a schema of its own is made in it).
// The first call of a kind is the cold one.
#include "cloud/auth/server_docs.h"
#include "cloud/engine/engine.h"
#include "cloud/engine/memory_storage.h"
#include "cloud/engine/postgres_storage.h"
#include "cloud/engine/sqlite_storage.h"
#include "cloud/functions/chat_figures.h"
#include "core/utils/clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace cloud;
using cloud::functions::ChatIntent;

namespace {

// Written in chunks of 10,000, so this must stay a multiple of that: the division that counts the
// chunks drops a remainder.
constexpr int kBills = 200'000;
// The bills cover the 365 days that end with this one, from 19 December 2025 on, and the manual
// clock of the benchmark is set to the same day.
const QDate kLastDay(2026, 12, 18);

// One engine filled with the year, on the storage that kind selects: 0 memory, 1 SQLite, otherwise
// PostgreSQL. dir is declared before engine, so the SQLite file's directory is removed only after
// this struct has let go of the engine.
struct Year {
    QTemporaryDir dir;
    std::shared_ptr<engine::Engine> engine;
    explicit Year(int64_t kind) {
        std::unique_ptr<engine::Storage> s;
        if (kind == 0) {
            s = std::make_unique<engine::MemoryStorage>();
        } else if (kind == 1) {
            s = std::make_unique<engine::SqliteStorage>(dir.filePath("year.sqlite"));
        } else {
            auto address = engine::PostgresAddress::parse(qEnvironmentVariable("ZERBANO_BENCH_POSTGRES"));
            // A random name keeps runs on the same database apart; it is also kept in the member
            // because analyse() needs it later.
            address.schema = schema = QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128);
            s = std::make_unique<engine::PostgresStorage>(address);
        }
        engine = std::make_shared<engine::Engine>(std::move(s));
        server_docs::commit(*engine, {server_docs::setWrite("restaurants/own1", {{"country", "IN"}})});
        // The lines come to 40 + 60 + 50 = 150, the base of each bill's total. The total then adds
        // i % 300, so it runs from 150 to 449 and mostly differs from the sum of the lines.
        const QVariantList items{QVariantMap{{"name", "Idli"}, {"quantity", 2}, {"price", 20.0}},
                                 QVariantMap{{"name", "Dosa"}, {"quantity", 1}, {"price", 60.0}},
                                 QVariantMap{{"name", "Coffee"}, {"quantity", 2}, {"price", 25.0}}};
        // 64 bits are needed for the product below: 31,536,000 seconds times a bill index near
        // 200,000 is about 6.3 million million.
        const qint64 spanSeconds = qint64(365) * 24 * 3600;
        const QDateTime first(kLastDay.addDays(-364), QTime(0, 0));
        for (int chunk = 0; chunk < kBills / 10'000; ++chunk) {
            std::vector<Write> writes;
            for (int i = chunk * 10'000; i < (chunk + 1) * 10'000; ++i) {
                // Spreads the bills evenly round the clock, one about every 158 seconds: bill
                // 100,000 falls 15,768,000 seconds after the start, half of the year. Multiplying
                // before dividing keeps the rounding below one second.
                const QDateTime at = first.addSecs(spanSeconds * i / kBills);
                // Every 97th bill is cancelled, beginning with bill 0, and 400 consecutive bills
                // share a session: bill 799 still belongs to s1.
                writes.push_back(server_docs::setWrite(
                    QStringLiteral("restaurants/own1/bills/b%1").arg(i, 6, 10, QLatin1Char('0')),
                    {{"billNumber", QString::number(i + 1)},
                     {"dateTime", at.toString("yyyy-MM-ddTHH:mm:ss.zzz")},
                     {"tzOffsetMinutes", 330},
                     {"total", 150.0 + i % 300},
                     {"isCancelled", i % 97 == 0},
                     {"paymentMethod", "Cash"},
                     {"orderType", "Dining"},
                     {"sessionId", QStringLiteral("s%1").arg(i / 400)},
                     {"items", items}}));
            }
            server_docs::commit(*engine, writes);
        }
        // Comes after the last chunk, so that the statistics describe the full tables.
        if (kind == 2) analyse();
    }

    // A database that has been running has its planner statistics (autovacuum keeps them); one
    // filled a moment ago has none yet.
    void analyse() {
        auto address = engine::PostgresAddress::parse(qEnvironmentVariable("ZERBANO_BENCH_POSTGRES"));
        {
            // The inner block ends the lives of db and q before removeDatabase(), which expects
            // that nothing uses the connection any more.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-analyse"));
            db.setHostName(address.host);
            db.setPort(address.port);
            db.setDatabaseName(address.database);
            db.setUserName(address.user);
            db.setPassword(address.password);
            // The statement is tried only on an open connection. A failure merely warns, and the
            // benchmark then runs without these statistics.
            const bool open = db.open();
            QSqlQuery q(db);
            if (!open || !q.exec(QStringLiteral("ANALYZE \"%1\".documents, \"%1\".field_index").arg(schema)))
                qWarning("could not analyse the bench schema");
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-analyse"));
    }
    QString schema;
};

// Released in main while the application still runs: a storage closed after it crashes.
std::map<int64_t, std::unique_ptr<Year>> &years() {
    static std::map<int64_t, std::unique_ptr<Year>> all;
    return all;
}

// Fills a store on its first use and hands the same one to each later intent, so the year is
// written once per kind. If the constructor throws, the slot stays empty and the next call tries
// again.
Year &yearOf(int64_t kind) {
    auto &slot = years()[kind];
    if (!slot) slot = std::make_unique<Year>(kind);
    return *slot;
}

void BM_PosChatRule(benchmark::State &state) {
    // 08:00 UTC is 13:30 at the bills' offset of 330 minutes, so the last day has bills both
    // before and after the present moment. The clock takes microseconds, hence the factor of 1000,
    // which is divided out again below.
    ScopedManualClock clock(QDateTime(kLastDay, QTime(8, 0), Qt::UTC).toMSecsSinceEpoch() * 1000);
    // Tested before yearOf(), which would otherwise parse an empty address. After SkipWithError
    // the loop makes no rounds.
    if (state.range(0) == 2 && qEnvironmentVariableIsEmpty("ZERBANO_BENCH_POSTGRES")) {
        state.SkipWithError("ZERBANO_BENCH_POSTGRES is not set");
        for (auto _ : state) {
        }
        return;
    }
    Year &year = yearOf(state.range(0));
    const auto intent = ChatIntent(state.range(1));
    for (auto _ : state) {
        // Made anew in each round, so nothing the object itself holds carries over from one answer
        // to the next.
        functions::ShopFigures figures(*year.engine, "restaurants/own1", clock->nowMicros() / 1000);
        // Each intent gets the same message. Its number exists for the lookup: billNumber is i +
        // 1, so 123456 is bill b123455.
        const QString answer = figures.answer(intent, QStringLiteral("bill 123456"));
        if (answer.isEmpty()) state.SkipWithError("no answer");
        benchmark::DoNotOptimize(answer);
    }
    // Indexed by the first argument, so the order must match the kinds in Year's constructor.
    const char *kinds[] = {"memory", "sqlite", "postgres"};
    state.SetLabel(QStringLiteral("%1 intent %2").arg(kinds[state.range(0)]).arg(state.range(1)).toStdString());
}
// Three storages by nine intents, 27 cases. Real time is used because PostgreSQL works in a
// process of its own, whose processor time would not be counted here.
BENCHMARK(BM_PosChatRule)
    ->ArgsProduct({{0, 1, 2},
                   {int(ChatIntent::todaySales), int(ChatIntent::shiftSales), int(ChatIntent::topItems),
                    int(ChatIntent::tomorrowPrediction), int(ChatIntent::lowStock), int(ChatIntent::creditDues),
                    int(ChatIntent::monthProfit), int(ChatIntent::yesterdayVsToday), int(ChatIntent::billLookup)}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    years().clear();
    return 0;
}
