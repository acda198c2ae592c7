#pragma once

#include "cloud/auth/device_fixture.h"

namespace functions_testing {

// The embedded cloud seen from the server's side: functions called with a given caller,
// endpoints posted to directly.
class FunctionsWorld : public device_testing::EmbeddedCloud {
protected:
    using EmbeddedCloud::EmbeddedCloud;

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
};

inline cloud::Caller owner(const QString &uid) {
    return cloud::Caller{uid, {}, false};
}

}  // namespace functions_testing
