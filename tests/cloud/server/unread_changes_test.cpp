// A device that stops reading its changes holds only so much of the server: past the limit its
// connection is closed, and once it reads again it reconnects and catches up.
#include "loopback_relay.h"
#include "server_fixture.h"

using namespace cloud;
using namespace cloud_testing;
using namespace server_testing;

namespace {

class UnreadChanges : public ::testing::TestWithParam<Backend> {};

TEST_P(UnreadChanges, ADeviceThatStopsReadingIsClosedAndCatchesUpWhenItReadsAgain) {
    if (GetParam() == Backend::Postgres) REQUIRE_POSTGRES();
    ServerWorld world(GetParam());
    cloud::server::ServerOptions options;
    options.maxPendingBytes = 1024 * 1024;
    world.server.reset();
    world.server = std::make_unique<cloud::server::CloudServer>(world.engine, world.tokens, options);
    world.server->start();
    const Caller server{QString(), {}, true};
    const QString path = "restaurants/r1/bills/big";
    world.engine->commit(server, {{Write{Write::Kind::Set, path, {{"n", 0}}, false, {}}}, {}, 0});

    LoopbackRelay relay({world.server->port()});
    NetworkOptions net;
    net.url = relay.url();
    net.reconnectMinMs = 20;
    net.reconnectMaxMs = 200;
    auto link = std::make_shared<NetworkTransport>(net, world.tokens->issue("r1"));
    Firestore db = Firestore::connect(link, world.folder("device"));
    link->start();
    DocEvents seen;
    auto reg = db.doc(path).listen(seen.onNext(), seen.onError());
    ASSERT_TRUE(waitUntil([&] { return !seen.snapshots.empty() && !seen.snapshots.back().metadata().fromCache; }));

    relay.pause();
    const QString note(500 * 1024, QLatin1Char('n'));
    for (int n = 1; n <= 20; ++n) {
        world.engine->commit(server, {{Write{Write::Kind::Set, path, {{"n", n}, {"note", note}}, false, {}}}, {}, 0});
        waitUntil([] { return false; }, 20);
    }
    EXPECT_TRUE(waitUntil([&] { return world.server->connectionCount() == 0; }))
        << "the connection that does not read is closed";

    relay.resume();
    EXPECT_TRUE(waitUntil([&] {
        return link->isOnline() && !seen.snapshots.empty() && !seen.snapshots.back().metadata().fromCache &&
               seen.snapshots.back().get("n").toInt() == 20;
    })) << "the device catches up once it reads again";
    EXPECT_EQ(world.server->connectionCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Storages, UnreadChanges, ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace
