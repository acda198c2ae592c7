#pragma once

// Two devices of restaurant "u1" on a zerbano-cloud server on loopback (for tests that link the
// cloud server and the network client), each call started on one device's client.

#include "cloud/server/server_fixture.h"
#include "core/firebase/firebase_service.h"
#include "support/test_device.h"

#include <memory>
#include <optional>
#include <utility>

namespace testing_support {

class LoopbackWorld : public ::testing::Test {
protected:
    LoopbackWorld() : world(server_testing::Backend::Sqlite) {
        FirebaseService::resetForTests();
        first = world.device(world.tokens->issue("u1"));
        second = world.device(world.tokens->issue("u1"));
        cloud::Firestore::setInstance(first.db);
    }
    ~LoopbackWorld() override {
        cloud::Firestore::setInstance(cloud::Firestore::notStarted("test over"));
        FirebaseService::resetForTests();
    }

    // Starts `call(0)` on the first device and `call(1)` on the second at once; both answers.
    template <typename T, typename Call>
    std::pair<T, T> race(Call call) {
        auto a = std::make_shared<std::optional<T>>();
        auto b = std::make_shared<std::optional<T>>();
        auto keep = [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<> {
            *out = co_await std::move(t);
        };
        cloud::Firestore::setInstance(first.db);
        keep(call(0), a);
        cloud::Firestore::setInstance(second.db);
        keep(call(1), b);
        cloud::Firestore::setInstance(first.db);
        EXPECT_TRUE(server_testing::waitUntil([&] { return a->has_value() && b->has_value(); }));
        return {a->value_or(T{}), b->value_or(T{})};
    }

    server_testing::ServerWorld world;
    server_testing::NetDevice first;
    server_testing::NetDevice second;
    // The session of both tills: restaurant "u1".
    TestDevice deviceSession{QVariantMap{{QStringLiteral("uid"), QStringLiteral("u1")}}};
};

}  // namespace testing_support
