// The assistant's figure work is paid for by the restaurant that asks: its reads come out of
// that restaurant's read budget, and all of its questions together take the store one page
// at a time.
#include "server_fixture.h"

#include "cloud/functions/chat_figures.h"
#include "cloud/server/function_reads.h"

#include <QDateTime>

#include <atomic>
#include <thread>

using namespace cloud;
using namespace server_testing;

namespace {

// 12:00 in India on 18 Dec 2026.
const qint64 kNoonIstMicros = QDateTime(QDate(2026, 12, 18), QTime(6, 30), Qt::UTC).toMSecsSinceEpoch() * 1000;

// Writes all the bills in one batch, with `i % 4` spreading them over 08:00 to 11:00 local time.
// At an offset of 330 minutes that is before the test's noon, so each one counts towards today.
// Ids run from b0, so planting twice under one root writes over the same bills.
void plantTodaysBills(engine::Engine &engine, const QString &root, int count) {
    CommitRequest batch;
    for (int i = 0; i < count; ++i)
        batch.writes.push_back(Write{Write::Kind::Set, QStringLiteral("%1/bills/b%2").arg(root).arg(i),
                                     {{"dateTime", QStringLiteral("2026-12-18T%1:00:00.000").arg(8 + i % 4, 2, 10, QChar('0'))},
                                      {"tzOffsetMinutes", 330},
                                      {"total", 100.0},
                                      {"isCancelled", false}},
                                     false,
                                     {}});
    engine.commit(Caller{QString(), {}, true}, batch);
}

TEST(AssistantReads, AQuestionIsChargedToTheAskingRestaurantAndWaitsForItsBudget) {
    ScopedManualClock clock(kNoonIstMicros);
    ServerWorld world(Backend::Sqlite);
    server::ServerOptions options;
    options.readBytesPerSecond = 4 * 1024;
    options.readBytesBurst = 64 * 1024;
    // The fixture's server is destroyed before its successor is built on the same engine and
    // tokens; a plain assignment would have both alive for a moment.
    world.server.reset();
    world.server = std::make_unique<server::CloudServer>(world.engine, world.tokens, options);
    world.server->start();
    plantTodaysBills(*world.engine, "restaurants/ra", 600);
    // The question may wait 100 ms for budget. Nothing moves the manual clock meanwhile, so the
    // wait can only run out.
    server::FunctionReads reads(*world.server, std::chrono::milliseconds(100));
    functions::FigurePace pace;
    const qint64 nowMs = kNoonIstMicros / 1000;

    functions::ShopFigures first(*world.engine, "restaurants/ra", nowMs, {"ra", &pace, &reads});
    EXPECT_THROW(first.answer(functions::ChatIntent::todaySales, {}), Error)
        << "600 bills read cost more than the restaurant's burst: the question waits, then gives up";
    EXPECT_TRUE(world.server->readInDebtOf("ra"));
    EXPECT_FALSE(world.server->readInDebtOf("rb")) << "another restaurant's budget is untouched";

    // Once its budget has filled again, a smaller question of the same restaurant is answered.
    clock->advance(60'000'000);
    // 60 seconds at 4 KiB per second is 240 KiB, well above the 64 KiB burst.
    EXPECT_FALSE(world.server->readInDebtOf("ra"));
    plantTodaysBills(*world.engine, "restaurants/rc", 20);
    // The figures come from the 20 bills under rc, but the charge still goes to ra: 20 bills of
    // 100 make 2,000.
    functions::ShopFigures small(*world.engine, "restaurants/rc", nowMs, {"ra", &pace, &reads});
    EXPECT_EQ(small.answer(functions::ChatIntent::todaySales, {}), "Today's sales: **₹2,000** from **20** bills.");
}

TEST(AssistantReads, QuestionsOfOneRestaurantTakeTheStoreOnePageAtATime) {
    functions::FigurePace pace;
    std::atomic<int> inside{0}, most{0};
    std::vector<std::thread> questions;
    for (int q = 0; q < 4; ++q)
        questions.emplace_back([&] {
            for (int page = 0; page < 5; ++page) {
                pace.waitTurn("ra");
                most = std::max(most.load(), ++inside);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                // The count must drop before `done` lets the next thread in, or that thread could
                // read 2 without any real overlap.
                --inside;
                pace.done("ra", std::chrono::microseconds(200));
            }
        });
    // Another restaurant's pages are not held back by these.
    pace.waitTurn("rb");
    pace.done("rb", std::chrono::microseconds(1));
    // The threads hold references to these locals, and `most` is final only once they have all
    // ended.
    for (auto &t : questions) t.join();
    EXPECT_EQ(most.load(), 1);
}

}  // namespace
