// The store's semantics in process, on every storage the engine can use.
#include "cloud_fixture.h"

#include "cloud/value/value.h"

#include <cmath>
#include <limits>

using namespace cloud;
using namespace cloud_testing;

namespace {

using SemanticsWorld = CloudWorld;
using SemanticsParam = StorageKind;
void skipUnlessAvailable(StorageKind) {}

}  // namespace

#include "semantics_table.h"

namespace {

INSTANTIATE_TEST_SUITE_P(Storages, CloudSemantics, ::testing::Values(StorageKind::Memory, StorageKind::Sqlite),
                         storageName);

}  // namespace

namespace {

TEST(SqliteEngine, ReopenedStoreKeepsDocumentsVersionsAndAppliedBatches) {
    CloudWorld world(StorageKind::Sqlite);
    const Caller server{QString(), {}, true};
    Write bump{Write::Kind::Set, "counters/bills", {{"n", FieldValue::increment(1)}}, true, {}};
    const CommitRequest batch{{bump}, "till-1", 7};
    const qint64 first = world.engine->commit(server, batch).version;
    world.engine->commit(server,
                         CommitRequest{{Write{Write::Kind::Set, "bills/b1", {{"total", 99.5}}, false, {}}}, {}, 0});
    const qint64 version = world.engine->version();
    world.openEngine();  // as after a restart of the process
    EXPECT_EQ(world.engine->version(), version);
    EXPECT_EQ(world.engine->version("counters/bills"), first);
    EXPECT_DOUBLE_EQ(world.stored("bills/b1")->value("total").toDouble(), 99.5);
    const CommitResult again = world.engine->commit(server, batch);  // the answer was lost: sent again
    EXPECT_EQ(world.stored("counters/bills")->value("n").toLongLong(), 1);
    EXPECT_EQ(again.version, first);  // the answer of the first time
    world.engine->commit(server, CommitRequest{{bump}, "till-1", 8});
    EXPECT_EQ(world.stored("counters/bills")->value("n").toLongLong(), 2);
    EXPECT_EQ(world.engine->version("counters/bills"), first + 1);
}

}  // namespace
