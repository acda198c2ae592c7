#pragma once

#include "cloud/engine/engine.h"
#include "cloud/engine/memory_storage.h"
#include "core/database/database_service.h"
#include "core/firebase/engine_store.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "support/test_device.h"
#include "support/test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// The device's boxes in a fresh folder and the restaurant "u1" on an in-process cloud engine,
// this device signed in as its owner; time stands still at 5 March 2024, 12:00 local.
class LocalStoreTest : public ::testing::Test {
protected:
    LocalStoreTest()
        : clock(DateTime::local(2024, 3, 5, 12).microsecondsSinceEpoch()),
          engine(std::make_unique<cloud::engine::MemoryStorage>()),
          cloud(engine, QStringLiteral("u1")) {}

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.filePath("Local"));
        testing_support::runTask(
            DatabaseService::initialize(BoxStorage::Places{dir.filePath("Local"), dir.filePath("Documents")}));
        FirebaseService::resetForTests();
        FirebaseService::setStore(&cloud);
    }
    void TearDown() override {
        FirebaseService::setStore(nullptr);
        FirebaseService::resetForTests();
        DatabaseService::shutdown();
    }

    // Closes every box and opens them again from their files, as a restart of the till does.
    void reopenStore() {
        DatabaseService::shutdown();
        testing_support::runTask(
            DatabaseService::initialize(BoxStorage::Places{dir.filePath("Local"), dir.filePath("Documents")}));
    }

    // The document under the restaurant's root as the server holds it; none when missing.
    std::optional<QVariantMap> inCloud(const QString &path) {
        testing_support::drainEvents();
        const cloud::RemoteDocument d =
            engine.getDocument(cloud::Caller{{}, {}, true}, QStringLiteral("restaurants/u1/") + path);
        if (!d.exists) return std::nullopt;
        return d.data;
    }

    ScopedManualClock clock;
    QTemporaryDir dir;
    cloud::engine::Engine engine;
    EngineStore cloud;
    testing_support::TestDevice deviceSession{QVariantMap{{QStringLiteral("uid"), QStringLiteral("u1")}}};
    LogCapture log;
};
