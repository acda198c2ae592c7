// Statements sent together on one PostgreSQL connection: each parsed once there and named, the
// names kept only for what the database took, and the driver's unread rows never mixed in.
#include "server_fixture.h"

#include "cloud/engine/pg_pipeline.h"
#include "cloud/value/error.h"

using namespace cloud;
using namespace server_testing;
namespace pg = cloud::engine::pg;

namespace {

const QString kDouble = QStringLiteral("SELECT CAST(? AS bigint) * 2");
const QString kJoin = QStringLiteral("SELECT CAST(? AS text) || '-' || CAST(? AS text)");

qlonglong first(const pg::Rows &r) {
    return r.rows.empty() ? -1 : r.rows.front().front().toLongLong();
}

class PgPipeline : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_POSTGRES();
        schema = std::make_unique<PostgresSchema>();
        side = std::make_unique<StoreConnection>(QString(), schema.get());
    }
    std::unique_ptr<PostgresSchema> schema;
    std::unique_ptr<StoreConnection> side;
};

TEST_F(PgPipeline, NamedStatementsAnswerAsUnnamedOnesAcrossRunsAndReopening) {
    QSqlDatabase db = side->db();
    pg::Prepared prepared;
    for (int round = 0; round < 3; ++round) {
        if (round == 2) {
            // A connection opened again knows none of the names.
            db.close();
            ASSERT_TRUE(db.open());
            prepared.clear();
        }
        pg::Pipeline p;
        const size_t a = p.add(kDouble, {qlonglong(round)});
        const size_t b = p.add(kJoin, {QStringLiteral("bill"), round});
        const size_t c = p.add(kDouble, {qlonglong(round + 10)});  // the same text twice in one run
        const std::vector<pg::Rows> out = p.run(db, &prepared);
        EXPECT_EQ(first(out[a]), 2 * round) << "round " << round;
        EXPECT_EQ(out[b].rows.front().front().toString(), QStringLiteral("bill-%1").arg(round)) << "round " << round;
        EXPECT_EQ(first(out[c]), 2 * (round + 10)) << "round " << round;
    }
}

TEST_F(PgPipeline, AStatementNotRunAfterAFailureIsNamedAgainNextTime) {
    QSqlDatabase db = side->db();
    pg::Prepared prepared;
    {
        pg::Pipeline p;
        p.add(kDouble, {QStringLiteral("not a number")});
        p.add(kJoin, {QStringLiteral("a"), QStringLiteral("b")});  // never prepared: the run broke off
        EXPECT_THROW(p.run(db, &prepared), Error);
    }
    pg::Pipeline p;
    const size_t join = p.add(kJoin, {QStringLiteral("a"), QStringLiteral("b")});
    const size_t twice = p.add(kDouble, {qlonglong(21)});
    const std::vector<pg::Rows> out = p.run(db, &prepared);
    EXPECT_EQ(out[join].rows.front().front().toString(), QStringLiteral("a-b"));
    EXPECT_EQ(first(out[twice]), 42);
}

TEST_F(PgPipeline, RowsTheDriverLeftUnreadAreNotTakenForTheStatementsAnswers) {
    QSqlDatabase db = side->db();
    pg::Prepared prepared;
    QSqlQuery left(db);
    left.setForwardOnly(true);  // read a row at a time: the rest stays on the connection
    ASSERT_TRUE(left.exec(QStringLiteral("SELECT generate_series(1, 5000)")));
    ASSERT_TRUE(left.next());
    // Named or not; the first run names the statement, the next uses the name.
    for (pg::Prepared *names : {static_cast<pg::Prepared *>(nullptr), &prepared, &prepared}) {
        pg::Pipeline p;
        const size_t a = p.add(kDouble, {qlonglong(7)});
        const size_t b = p.add(kJoin, {QStringLiteral("a"), QStringLiteral("b")});
        const std::vector<pg::Rows> out = p.run(db, names);
        EXPECT_EQ(first(out[a]), 14) << (names ? "named" : "unnamed");
        EXPECT_EQ(out[b].rows.size(), 1u) << (names ? "named" : "unnamed");
        // And the driver's next statement reads its own answer.
        ASSERT_TRUE(left.exec(QStringLiteral("SELECT 99, 100")));
        ASSERT_TRUE(left.next());
        EXPECT_EQ(left.value(1).toInt(), 100);
    }
}

}  // namespace
