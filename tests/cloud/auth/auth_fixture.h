#pragma once

#include "cloud/auth/auth_failure.h"
#include "cloud/auth/auth_service.h"
#include "cloud/engine/memory_storage.h"
#include "core/utils/clock.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace auth_testing {

// Records the codes it was asked to send instead of sending them.
class RecordingSender final : public cloud::auth::SmsSender {
public:
    struct Sent {
        QString phone;
        QString code;
    };
    QCoro::Task<void> send(QString phone, QString code) override {
        if (fail) throw std::runtime_error("gateway down");
        sent.push_back({phone, code});
        co_return;
    }
    std::vector<Sent> sent;
    bool fail = false;
};

inline QByteArray testSecret() {
    return QByteArray(40, 'k');
}

// An engine in memory with the sign-in service over it, on a manual clock.
class AuthWorld : public ::testing::Test {
protected:
    AuthWorld()
        : engine(std::make_unique<cloud::engine::MemoryStorage>()),
          sender(std::make_shared<RecordingSender>()),
          service(engine, sender, settings()) {}

    static cloud::auth::AuthSettings settings() {
        cloud::auth::AuthSettings s;
        s.secret = testSecret();
        s.phone.testNumbers.insert(QStringLiteral("+15550000001"), QStringLiteral("123456"));
        return s;
    }

    cloud::auth::CodeSent sendCode(const QString &phone, const QString &address = QStringLiteral("10.0.0.1"),
                                   std::optional<qint64> resend = std::nullopt) {
        return testing_support::runTask(service.sendCode(phone, address, resend));
    }

    ScopedManualClock clock;
    cloud::engine::Engine engine;
    std::shared_ptr<RecordingSender> sender;
    cloud::auth::AuthService service;
};

// The code of an AuthFailure thrown by `fn` ("" when none was thrown).
template <typename Fn>
QString failureCode(Fn &&fn) {
    try {
        fn();
    } catch (const cloud::auth::AuthFailure &f) {
        return f.code();
    }
    return {};
}

}  // namespace auth_testing
