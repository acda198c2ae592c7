// A staff member's standing asked outside the engine's calls (a server function, a file
// operation, on whatever thread serves it) is read in the engine's turn: never while another
// thread uses the store, whose connection serves one thread at a time.
#include "cloud/engine/engine.h"
#include "cloud/engine/memory_storage.h"
#include "cloud/engine/staff_standing.h"

#include "engine_writes.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace cloud;
using namespace cloud::engine;
using cloud_testing::kServer;

namespace {

// A store that tells whether a document was read while another thread was using it.
class WatchedStorage final : public Storage {
public:
    std::shared_ptr<const PreparedWrite> prepare(const StorageWrite &w) const override { return inner.prepare(w); }
    std::optional<RemoteDocument> get(const QString &path) const override {
        {
            std::lock_guard hold(mutex);
            if (busy) readWhileBusy = true;
            ++reads;
        }
        read.notify_all();
        return inner.get(path);
    }
    std::optional<qint64> versionOf(const QString &path) const override { return inner.versionOf(path); }
    void scan(const ScanRequest &request, const ScanVisitor &visit) const override { inner.scan(request, visit); }
    using Storage::commit;
    void commit(const std::vector<StorageWrite> &writes, const RootVersions &versions, Timestamp time,
                const std::optional<AppliedBatch> &batch) override {
        inner.commit(writes, versions, time, batch);
    }
    qint64 lastVersion(const QString &root) const override { return inner.lastVersion(root); }
    qint64 lastVersion() const override { return inner.lastVersion(); }
    Timestamp lastCommitTime() const override { return inner.lastCommitTime(); }
    std::optional<AppliedBatch> lastBatch(const QString &id) const override { return inner.lastBatch(id); }

    MemoryStorage inner;
    mutable std::mutex mutex;
    mutable std::condition_variable read;
    bool busy = false;
    mutable bool readWhileBusy = false;
    mutable int reads = 0;
};

Caller staff(const QString &id) {
    return Caller{"p-" + id, {{"restaurantUid", "r1"}, {"staffId", id}, {"role", "manager"}}, false};
}

TEST(StaffStandingTurn, IsReadOutsideTheEngineOnlyInItsTurn) {
    auto owned = std::make_unique<WatchedStorage>();
    WatchedStorage &storage = *owned;
    Engine engine(std::move(owned));
    engine.setStaffStanding(std::make_shared<StaffStanding>(engine.storage()));
    engine.registerFunction("ping", [](const Caller &, const QVariant &) -> QCoro::Task<QVariant> { co_return 1; });
    struct Case {
        const char *how;
        QString staffId;
        std::function<bool(const Caller &)> ask;
    };
    const std::vector<Case> cases = {
        {"asked as such", "m1", [&](const Caller &c) { return engine.allowsStaff(c); }},
        {"by a server function", "m2",
         [&](const Caller &c) { return testing_support::runTask(engine.callFunction(c, "ping", {})) == QVariant(1); }},
    };
    for (const auto &c : cases) {
        const QString entry = "restaurants/r1/staff/" + c.staffId;
        engine.commit(kServer, {{Write{Write::Kind::Set, entry, {{"isActive", true}}, false, {}}}, {}, 0});
        std::mutex startedMutex;
        std::condition_variable startedMoved;
        bool started = false;
        // Another thread uses the store meanwhile, as a commit does: it lets go once the staff
        // read came, or after a while when the read waits for it.
        std::thread other([&] {
            engine.withStorage([&](const Storage &) {
                std::unique_lock hold(storage.mutex);
                storage.busy = true;
                const int before = storage.reads;
                {
                    std::lock_guard s(startedMutex);
                    started = true;
                }
                startedMoved.notify_all();
                storage.read.wait_for(hold, std::chrono::milliseconds(300), [&] { return storage.reads > before; });
                storage.busy = false;
                return 0;
            });
        });
        {
            std::unique_lock s(startedMutex);
            startedMoved.wait(s, [&] { return started; });
        }
        EXPECT_TRUE(c.ask(staff(c.staffId))) << c.how;
        other.join();
        std::lock_guard hold(storage.mutex);
        EXPECT_FALSE(storage.readWhileBusy) << c.how << ": the staff entry was read while the store was in use";
        storage.readWhileBusy = false;
    }
}

}  // namespace
