// The store's semantics with every device reaching the engine over the network, on SQLite
// and on PostgreSQL.
#include "server_fixture.h"

using namespace cloud;
using namespace cloud_testing;
using namespace server_testing;

namespace {

// A served world, or nothing when its storage is not available here (the test is skipped).
class ServedWorld {
public:
    explicit ServedWorld(Backend backend) {
        if (backend == Backend::Postgres && !postgresUrl()) return;
        served_ = std::make_unique<ServerWorld>(backend);
        engine = served_->engine;
    }

    NetDevice device() {
        if (!served_) return {};
        NetDevice d = served_->device();
        links_.push_back(d.link);
        return d;
    }

    std::optional<QVariantMap> stored(const QString &path) const { return served_->stored(path); }

    // A round trip on every link: what the server sent before its answer has arrived.
    void settle() {
        for (const auto &link : links_) {
            try {
                await(link->getDocument("settle/now"));
            } catch (const Error &) {
            }
        }
        testing_support::drainEvents();
    }

    std::shared_ptr<engine::Engine> engine;

private:
    std::unique_ptr<ServerWorld> served_;
    std::vector<std::shared_ptr<NetworkTransport>> links_;
};

using SemanticsWorld = ServedWorld;
using SemanticsParam = Backend;

void skipUnlessAvailable(Backend backend) {
    if (backend == Backend::Postgres) REQUIRE_POSTGRES();
}

}  // namespace

#include "cloud/semantics_table.h"

namespace {

INSTANTIATE_TEST_SUITE_P(Served, CloudSemantics, ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace
