/*
 * Gives the gateway tests a working FirebaseService without a network: an in-memory engine, one
 * EngineStore acting as this device, a session box and a manual clock. The constructor installs
 * the device in the static service and the destructor takes it out again, so nothing carries over
 * between tests. The helpers read or change the server's side, compare stored documents, and hold
 * on to unfinished tasks while a test moves the clock.
 */
#pragma once

#include "cloud/engine/engine.h"
#include "cloud/engine/memory_storage.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "engine_store.h"
#include "support/server_writes.h"
#include "support/test_device.h"

#include <gtest/gtest.h>

#include <QVariantMap>

#include <memory>
#include <optional>

// One restaurant "u1" on an in-process engine, this device signed in as its owner, the
// session box open with "uid" u1, time on a manual clock.
class GatewayTest : public ::testing::Test {
protected:
    GatewayTest() : engine(std::make_unique<cloud::engine::MemoryStorage>()), device(engine, QStringLiteral("u1")) {
        FirebaseService::resetForTests();
        FirebaseService::setStore(&device);
        FirebaseService::setFileStorage(nullptr);
        session.insert(QStringLiteral("uid"), QStringLiteral("u1"));
    }
    ~GatewayTest() override {
        // This body runs before the members are destroyed, so the service lets go of its pointer
        // while `device` still exists.
        FirebaseService::setStore(nullptr);
        FirebaseService::setFileStorage(nullptr);
        FirebaseService::resetForTests();
    }

    // The stored document as the server holds it (none when missing).
    std::optional<QVariantMap> stored(const QString &path) {
        // Asks the engine directly, so it works while the device is offline and shows nothing that
        // is still queued there.
        cloud::RemoteDocument d = engine.getDocument(cloud::Caller{{}, {}, true}, path);
        if (!d.exists) return std::nullopt;
        return d.data;
    }
    void put(const QString &path, const QVariantMap &data) { testing_support::putAsServer(engine, path, data); }
    // Refuses every write under `prefix` with permission-denied.
    void refuseWritesUnder(const QString &prefix) {
        // The rule keeps its own copy of the prefix, as callers pass temporaries. The match is on
        // plain text: "restaurants/u1" would also cover "restaurants/u10". Reads and lists stay
        // allowed, so stored() keeps working.
        engine.setAccessRule(
            [prefix](const cloud::Caller &, const cloud::engine::AccessRequest &r) -> std::optional<cloud::Error> {
                if (r.access != cloud::engine::Access::Get && r.access != cloud::engine::Access::List &&
                    r.path.startsWith(prefix))
                    return cloud::Error(cloud::ErrorCode::PermissionDenied, QStringLiteral("refused"));
                return std::nullopt;
            });
    }
    cloud::Timestamp nowStamp() const { return cloud::Timestamp::now(); }

    ScopedManualClock clock;
    // Must come before `device`, which holds a reference to it.
    cloud::engine::Engine engine;
    EngineStore device;
    testing_support::TestDevice deviceSession;
    QVariantMap &session = deviceSession.session;
    bool &sessionOpen = deviceSession.open;
    LogCapture log;
};

// Same keys, and each value of the same kind and equal (an integer never passes for a double).
inline void expectSameDocument(const QVariantMap &actual, const QVariantMap &expected, const QString &at = {}) {
    EXPECT_EQ(actual.keys(), expected.keys()) << at.toStdString();
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        const QString where = at + QLatin1Char('/') + it.key();
        // The key comparison above has already reported this one.
        if (!actual.contains(it.key())) continue;
        const QVariant &a = actual.value(it.key());
        const QVariant &e = it.value();
        // Needed besides the value check, because QVariant finds 12 and 12.0 equal.
        EXPECT_EQ(a.metaType().name(), e.metaType().name()) << where.toStdString();
        if (e.typeId() == QMetaType::QVariantMap) {
            expectSameDocument(a.toMap(), e.toMap(), where);
        } else if (e.typeId() == QMetaType::QVariantList) {
            const QVariantList al = a.toList(), el = e.toList();
            EXPECT_EQ(al.size(), el.size()) << where.toStdString();
            // Stops at the shorter list, so a length mismatch is reported without reading past the
            // end.
            for (qsizetype i = 0; i < std::min(al.size(), el.size()); ++i) {
                if (el[i].typeId() == QMetaType::QVariantMap)
                    expectSameDocument(al[i].toMap(), el[i].toMap(), where);
                else
                    EXPECT_EQ(al[i], el[i]) << where.toStdString();
            }
        } else {
            EXPECT_EQ(a, e) << where.toStdString();
        }
    }
}

// A field that is present and holds null, as opposed to an invalid QVariant.
inline QVariant null() {
    return QVariant::fromValue(nullptr);
}

// Starts `task` without waiting; the flag turns true when it ends (time-out tests move the clock).
inline std::shared_ptr<bool> start(QCoro::Task<> task) {
    auto done = std::make_shared<bool>(false);
    // The task and the flag are passed as parameters because those live in the coroutine's frame.
    // Captures would die with the temporary lambda while the coroutine is still suspended. If the
    // task throws, the flag stays false.
    [](QCoro::Task<> t, std::shared_ptr<bool> flag) -> QCoro::Task<> {
        co_await std::move(t);
        *flag = true;
    }(std::move(task), done);
    return done;
}

// Like start, but keeps the result: the optional is empty until the task ends with a value.
template <typename T>
std::shared_ptr<std::optional<T>> startValue(QCoro::Task<T> task) {
    auto result = std::make_shared<std::optional<T>>();
    [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<> { *out = co_await std::move(t); }(
                                                                    std::move(task), result);
    return result;
}
