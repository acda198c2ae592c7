// A listener's first change holds every commit up to the version it was read at: it is told
// only of later ones, also when an earlier commit is told after the listener started (a commit
// that was seen before it was known to be on disk).
#include "cloud/engine/listener_hub.h"
#include "cloud/engine/memory_storage.h"

#include <gtest/gtest.h>

using namespace cloud;
using namespace cloud::engine;

namespace {

RemoteDocument bill(const QString &id, qint64 version) {
    return RemoteDocument{"restaurants/r1/bills/" + id, true, {{"total", 100}}, version, {}, {}};
}

TEST(ListenerStart, IsToldOnlyOfCommitsAfterTheVersionItsFirstChangeWasReadAt) {
    MemoryStorage storage;
    ListenerHub hub(storage);
    ListenTarget bills;
    bills.query = QuerySpec{};
    bills.query->parentPath = "restaurants/r1";
    bills.query->collectionId = "bills";
    ListenTarget one;
    one.documentPath = "restaurants/r1/bills/B-1";

    struct Case {
        const char *what;
        ListenTarget target;
        QString id;
        qint64 told;
        bool heard;
    };
    const std::vector<Case> cases = {
        {"a query, told the version it started at", bills, "B-1", 7, false},
        {"a query, told an earlier version", bills, "B-1", 6, false},
        {"a query, told the next version", bills, "B-1", 8, true},
        {"a document, told the version it started at", one, "B-1", 7, false},
        {"a document, told the next version", one, "B-1", 8, true},
    };
    for (const auto &c : cases) {
        std::vector<qint64> heard;
        const auto [id, first] = hub.add(
            c.target, [&](const TargetChange &change) { heard.push_back(change.version); }, 7);
        EXPECT_EQ(first.version, 7) << c.what;
        hub.publish({bill(c.id, c.told)});
        EXPECT_EQ(heard, c.heard ? std::vector<qint64>{c.told} : std::vector<qint64>{}) << c.what;
        hub.remove(id);
    }
}

}  // namespace
