// The query runner reads through the index instead of the whole collection.
#include "cloud/engine/query_runner.h"
#include "counting_storage.h"

#include <gtest/gtest.h>

using namespace cloud;
using namespace cloud::engine;
using cloud_testing::CountingStorage;

namespace {

// Fills a counting storage with 2000 bills, b0000 to b1999, and runs queries over it to check both
// the answer and how many entries were visited to reach it. Each bill's n equals its number and
// table is that number modulo 10, so the expected ids can be worked out by hand. A scan of the
// whole collection could return the same ids but would break the visit bound.
class QueryRunner : public ::testing::Test {
protected:
    QueryRunner() {
        std::vector<StorageWrite> writes;
        for (int i = 0; i < 2000; ++i) {
            const QString path = QStringLiteral("bills/b%1").arg(i, 4, 10, QLatin1Char('0'));
            QVariantMap data{{"n", qlonglong(i)}, {"table", qlonglong(i % 10)}};
            if (i % 100 == 0) data.insert("n", double(i));  // doubles and integers share the index
            writes.push_back({path, RemoteDocument{path, true, data, 1, {}, {}}});
        }
        storage.commit(writes, 1, {}, std::nullopt);
    }

    QuerySpec query(std::vector<Filter> filters, std::vector<Order> orders, std::optional<qint64> limit) {
        QuerySpec q;
        q.collectionId = "bills";
        q.filters = std::move(filters);
        q.orders = std::move(orders);
        q.limit = limit;
        return q;
    }

    CountingStorage storage;
};

TEST_F(QueryRunner, RangeWithLimitReadsAboutTheLimit) {
    struct Case {
        QuerySpec q;
        QStringList first;
        // An upper bound, not an exact count: the first case allows 51 visits for a limit of 50.
        int maxVisited;
    };
    const FieldPath n = FieldPath::parse("n");
    const FieldPath table = FieldPath::parse("table");
    const std::vector<Case> cases = {
        {query({{n, Op::GreaterOrEqual, 1500}}, {{n, Desc}}, 50), {"b1999", "b1998"}, 51},
        {query({{n, Op::Less, 300}, {n, Op::Greater, 99.5}}, {{n, Asc}}, 3), {"b0100", "b0101", "b0102"}, 4},
        {query({{table, Op::Equal, 3}}, {}, 5), {"b0003", "b0013"}, 5},
        {query({}, {{n, Asc}}, 2), {"b0000", "b0001"}, 3},
        {query({{n, Op::In, QVariantList{7, 1200, 5}}}, {}, 2),
         {"b0005", "b0007"},
         8},  // path order, stops at the limit
    };
    for (const auto &c : cases) {
        // Clears what the previous case counted, which would otherwise add to this one.
        storage.visited = 0;
        const auto docs = runQuery(storage, c.q);
        QStringList ids;
        for (const auto &d : docs) ids << d.path.mid(6);
        // Only the leading ids are compared; the first case has a limit of 50 but names two.
        EXPECT_EQ(ids.mid(0, c.first.size()), c.first);
        EXPECT_LE(storage.visited, c.maxVisited) << c.first.join(',').toStdString();
    }
    EXPECT_EQ(countQuery(storage, query({{table, Op::Equal, 3}}, {}, std::nullopt)), 200);
}

}  // namespace
