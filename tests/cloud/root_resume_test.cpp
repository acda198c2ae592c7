// A device keeps where each listener's server result stands under each restaurant: versions of
// different restaurants do not compare, so a stale copy of another restaurant's document never
// passes for one newer than what the server answered.
#include "cloud_fixture.h"

using namespace cloud;
using namespace cloud_testing;
using testing_support::waitUntil;

namespace {

Write bill(const QString &path, const QString &status) {
    return Write{Write::Kind::Set, path, {{"status", status}}, false, {}};
}

TEST(RootResume, AStaleCopyUnderARestaurantTheResultDoesNotNameIsNotShown) {
    CloudWorld world(StorageKind::Sqlite);
    for (int n = 0; n < 5; ++n) world.engine->commit(kServer, {{bill("restaurants/r1/bills/B-1", "open")}, {}, 0});
    world.engine->commit(kServer, {{bill("restaurants/r2/bills/X", "open")}, {}, 0});
    Device device = world.device();
    // The device read r2's bill once, then the server closed it: its copy stays "open", at r2's
    // version 1, below every version of r1.
    EXPECT_EQ(await(device.db.doc("restaurants/r2/bills/X").get()).get("status").toString(), "open");
    world.engine->commit(kServer, {{bill("restaurants/r2/bills/X", "closed")}, {}, 0});

    struct Case {
        const char *what;
        Query query;
    };
    const std::vector<Case> cases = {
        {"every restaurant's open bills", device.db.collectionGroup("bills").where("status", Op::Equal, "open")},
        {"r2's open bills", device.db.collection("restaurants/r2/bills").where("status", Op::Equal, "open")},
    };
    for (const auto &c : cases) {
        QueryEvents seen;
        auto reg = c.query.listen(seen.onNext(), seen.onError());
        ASSERT_TRUE(waitUntil([&] { return !seen.snapshots.empty() && !seen.snapshots.back().metadata().fromCache; }))
            << c.what;
        world.settle();
        EXPECT_FALSE(seen.lastIds().contains("X")) << c.what << ": the stale copy was shown as a member";
        const QuerySnapshot answered = await(c.query.get(Source::Server));
        EXPECT_FALSE(idsOf(answered).contains("X")) << c.what;
        reg.remove();
    }
}

}  // namespace
