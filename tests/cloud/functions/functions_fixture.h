#pragma once

#include "cloud/auth/auth_failure.h"
#include "cloud/auth/server_docs.h"
#include "cloud/engine/memory_storage.h"
#include "cloud/functions/cloud_services.h"
#include "core/utils/clock.h"
#include "support/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace functions_testing {

class NoSms final : public cloud::auth::SmsSender {
public:
    QCoro::Task<void> send(QString, QString) override { co_return; }
};

// An engine in memory with every cloud service over it, on a manual clock.
class FunctionsWorld : public ::testing::Test {
protected:
    FunctionsWorld()
        : engine(std::make_shared<cloud::engine::Engine>(std::make_unique<cloud::engine::MemoryStorage>())),
          services(*engine, QByteArray(40, 'k'), settings(dir), std::make_shared<NoSms>()) {}

    static cloud::functions::ServicesSettings settings(const QTemporaryDir &dir) {
        cloud::functions::ServicesSettings s;
        s.storageFolder = dir.filePath("files");
        s.publicBaseUrl = "http://127.0.0.1:9";
        s.testPhoneNumbers.insert("+919876543210", "111111");
        s.testPhoneNumbers.insert("+971501234567", "222222");
        s.makerPhoneNumbers << "+971501234567";
        return s;
    }

    // Writes documents as the server would (no access rules).
    void put(const QString &path, const QVariantMap &data) {
        cloud::server_docs::commit(*engine, {cloud::server_docs::setWrite(path, data)});
    }
    std::optional<QVariantMap> stored(const QString &path) {
        auto doc = cloud::server_docs::get(*engine, path);
        if (!doc) return std::nullopt;
        return doc->data;
    }

    QVariantMap call(const cloud::Caller &caller, const QString &name, const QVariantMap &data = {}) {
        return testing_support::runTask(engine->callFunction(caller, name, data)).toMap();
    }
    cloud::ErrorCode callError(const cloud::Caller &caller, const QString &name, const QVariantMap &data = {}) {
        try {
            call(caller, name, data);
        } catch (const cloud::Error &e) {
            return e.code();
        }
        ADD_FAILURE() << name.toStdString() << " did not fail";
        return cloud::ErrorCode::Internal;
    }

    cloud::web::Response post(const QString &path, const QJsonObject &body, const QString &from = "10.0.0.1") {
        auto request = cloud::web::Request::postJson(path, body);
        request.remoteAddress = from;
        return testing_support::runTask(services.handle(request));
    }

    // A phone account signed in by its code: the caller its identity token speaks for.
    cloud::Caller phoneCaller(const QString &phone, const QString &code) {
        const auto sent = testing_support::runTask(services.auth().sendCode(phone, "10.0.0.1", std::nullopt));
        const auto signedIn = services.auth().signInWithPhoneCode(sent.verificationId, code);
        return services.auth().tokens().verifyIdToken(signedIn.idToken);
    }
    // The caller after a sign-in with a custom token.
    cloud::Caller customCaller(const QString &customToken) {
        return services.auth().tokens().verifyIdToken(services.auth().signInWithCustomToken(customToken).idToken);
    }

    ScopedManualClock clock;
    QTemporaryDir dir;
    std::shared_ptr<cloud::engine::Engine> engine;
    cloud::functions::CloudServices services;
};

inline cloud::Caller owner(const QString &uid) { return cloud::Caller{uid, {}, false}; }

}  // namespace functions_testing
