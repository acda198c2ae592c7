// A read that names its fields gets only those, matched, ordered and limited as the whole read
// would be; a count reads only what decides a match.
#include "server_fixture.h"

#include "cloud/engine/memory_storage.h"
#include "cloud/engine/query_runner.h"
#include "cloud/value/value.h"

using namespace cloud;
using namespace cloud_testing;
using namespace server_testing;

namespace {

// An empty select means the whole document, while a select with paths in it asks for just those
// fields. The parent path is fixed, so every query here stays within the bills that fill() writes.
QuerySpec bills(std::vector<Filter> filters, std::vector<Order> orders, std::optional<qint64> limit,
                std::optional<std::vector<FieldPath>> select) {
    QuerySpec q;
    q.parentPath = "restaurants/r1";
    q.collectionId = "bills";
    q.filters = std::move(filters);
    q.orders = std::move(orders);
    q.limit = limit;
    q.select = std::move(select);
    return q;
}

// The 40 bills are laid out so that answers can be counted by hand. Days run from 01 to 20 and
// then again, so b00 and b20 share a dateTime; every seventh is cancelled, which makes 6 (0, 7,
// 14, 21, 28, 35); totals are 100 + i.
void fill(engine::Engine &engine) {
    std::vector<Write> writes;
    for (int i = 0; i < 40; ++i) {
        QVariantList lines;
        for (int l = 0; l < 3; ++l) lines.append(QVariantMap{{"name", QStringLiteral("Dosa %1").arg(l)}, {"qty", l + 1}});
        QVariantMap bill{{"billNumber", QStringLiteral("ZB%1").arg(i, 4, 10, QLatin1Char('0'))},
                         {"dateTime", QStringLiteral("2026-12-%1T10:00:00.000").arg(1 + i % 20, 2, 10, QLatin1Char('0'))},
                         {"total", 100.0 + i},
                         {"isCancelled", i % 7 == 0},
                         {"customer", QVariantMap{{"phone", QStringLiteral("98%1").arg(i)}, {"name", "Anu"}}},
                         {"items", lines}};
        // Bills 3, 13, 23 and 33 lose their total, so a selected field can be absent from a
        // document that still matches.
        if (i % 10 == 3) bill.remove("total");  // an old bill without a total
        writes.push_back(Write{Write::Kind::Set, QStringLiteral("restaurants/r1/bills/b%1").arg(i, 2, 10, QLatin1Char('0')),
                               bill, false, {}});
    }
    engine.commit(kServer, {writes, {}, 0});
}

// The whole read, cut down to the selected fields by hand.
std::vector<QVariantMap> expected(engine::Engine &engine, QuerySpec q) {
    // Copied before the reset on the next line, which destroys the list inside the query. With no
    // select left, the engine then reads whole documents to cut down.
    const std::vector<FieldPath> select = *q.select;
    q.select.reset();
    std::vector<QVariantMap> out;
    for (const auto &d : engine.runQuery(kServer, q).documents) {
        QVariantMap kept;
        // A field the document lacks is left out, not stored as null, so a projection that
        // returned an explicit null would not compare equal.
        for (const auto &f : select)
            if (const QVariant *v = lookupField(d.data, f)) setField(kept, f, *v);
        out.push_back(kept);
    }
    return out;
}

void checkProjections(engine::Engine &engine) {
    const FieldPath dateTime = FieldPath::parse("dateTime"), total = FieldPath::parse("total"),
                    cancelled = FieldPath::parse("isCancelled"), phone = FieldPath::parse("customer.phone");
    const std::vector<FieldPath> sums{total, cancelled};
    // Dates compare as text: "2026-12-05T10..." is above "2026-12-05", and the 12th is already
    // above the upper bound, so the first case takes the 5th to the 11th, 14 bills. The last case
    // must give 40 empty maps.
    const std::vector<QuerySpec> cases = {
        // Filtered and ordered by a field the answer does not carry.
        bills({{dateTime, Op::GreaterOrEqual, "2026-12-05"}, {dateTime, Op::Less, "2026-12-12"}}, {}, {}, sums),
        bills({{cancelled, Op::Equal, false}}, {{dateTime, Desc}}, 5, sums),
        bills({}, {{total, Asc}}, 3, std::vector<FieldPath>{phone}),
        // Nothing selected that exists: documents with no fields, still in order and counted.
        bills({}, {}, {}, std::vector<FieldPath>{FieldPath::parse("nothing")}),
    };
    for (const auto &q : cases) {
        const auto docs = engine.runQuery(kServer, q).documents;
        const auto want = expected(engine, q);
        // The sizes must agree before the loop, which uses one index for both lists. Comparing
        // place by place also checks the order.
        ASSERT_EQ(docs.size(), want.size());
        for (size_t i = 0; i < docs.size(); ++i) EXPECT_TRUE(mapsEqual(docs[i].data, want[i])) << docs[i].path.toStdString();
    }
    // Ascending with limitToLast takes the end of the order: the two bills of the 20th, b19 and
    // b39. The dateTime that picked them must still be missing from the answer.
    QuerySpec last = bills({}, {{dateTime, Asc}}, 2, sums);
    last.limitToLast = true;
    const auto lastTwo = engine.runQuery(kServer, last).documents;
    ASSERT_EQ(lastTwo.size(), 2u);
    EXPECT_TRUE(mapsEqual(lastTwo[1].data, expected(engine, last)[1]));
    EXPECT_FALSE(lastTwo[1].data.contains("dateTime"));
    // A count needs no projection of its own and agrees with the read.
    EXPECT_EQ(engine.count(kServer, bills({{cancelled, Op::Equal, true}}, {}, {}, {})), 6);
    // Totals above 130 belong to bills 31 to 39 without 33, which has none, so 8 match and the
    // limit cuts the count to 4.
    EXPECT_EQ(engine.count(kServer, bills({{total, Op::Greater, 130}}, {}, 4, {})), 4);
}

class Projections : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        // Asked before the world is built and only for the PostgreSQL parameter, so the SQLite run
        // does not depend on a database server.
        if (GetParam() == Backend::Postgres) REQUIRE_POSTGRES();
        world = std::make_unique<ServerWorld>(GetParam());
    }
    std::unique_ptr<ServerWorld> world;
};

TEST_P(Projections, ASelectedReadCarriesOnlyItsFieldsAndMatchesTheWholeRead) {
    fill(*world->engine);
    checkProjections(*world->engine);
}

INSTANTIATE_TEST_SUITE_P(Backends, Projections, ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

TEST(Projections, InMemory) {
    // The memory storage is given to an engine directly, without a ServerWorld, and goes through
    // the same data and checks as the two backends above.
    engine::Engine engine(std::make_unique<engine::MemoryStorage>());
    fill(engine);
    checkProjections(engine);
}

}  // namespace
