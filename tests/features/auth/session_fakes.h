#pragma once

#include "features/auth/session_services.h"
#include "support/test_support.h"

#include "core/database/box/box_store.h"

#include <QMap>
#include <QTemporaryDir>

#include "cloud/auth/auth_failure.h"

#include <stdexcept>
#include <variant>

// A cloud account and document store that answers as the test sets it up.
struct FakeCloud : CloudAccount, CloudDocuments {
    // The first sign-in state event: none means it never comes.
    std::optional<std::optional<QString>> firstState;
    std::optional<QString> current;
    std::optional<QVariantMap> claims;  // none: the token cannot be read
    bool oddTokenError = false;         // the unreadable token throws something that is no std::exception
    QMap<QString, QVariantMap> documents;
    struct Merge {
        QString path;
        QVariantMap fields;
        QStringList serverTimeKeys;
    };
    std::vector<Merge> merges;
    int firstStateAsked = 0, claimsAsked = 0, signOuts = 0;
    testing_support::Gate never;

    QCoro::Task<std::optional<QString>> firstAuthState() override {
        ++firstStateAsked;
        if (!firstState) co_await never.wait();
        co_return firstState.value_or(std::nullopt);
    }
    std::optional<QString> currentUserId() const override { return current; }
    QCoro::Task<QVariantMap> tokenClaims() override {
        ++claimsAsked;
        if (!claims && oddTokenError) throw 42;
        if (!claims) throw std::runtime_error("token unreadable");
        co_return *claims;
    }
    QCoro::Task<void> signOut() override {
        ++signOuts;
        current.reset();
        co_return;
    }
    // Phone codes: every request is recorded; the test answers through its handlers.
    struct PhoneRequest {
        QString number;
        qint64 timeoutMs = 0;
        std::optional<qint64> resendToken;
        cloud::PhoneVerificationHandlers handlers;
    };
    std::vector<PhoneRequest> phoneRequests;
    std::vector<cloud::PhoneCredential> credentials;
    // What the next credential sign-ins answer, in order: a uid, none, or a failure (code, message).
    std::vector<std::variant<std::optional<QString>, std::pair<QString, QString>>> credentialAnswers;
    void verifyPhoneNumber(QString number, qint64 timeoutMs, std::optional<qint64> resendToken,
                           cloud::PhoneVerificationHandlers handlers) override {
        phoneRequests.push_back({number, timeoutMs, resendToken, std::move(handlers)});
    }
    QCoro::Task<std::optional<QString>> signInWithPhoneCredential(cloud::PhoneCredential credential) override {
        credentials.push_back(credential);
        if (credentialAnswers.empty()) throw std::runtime_error("no answer set");
        auto answer = credentialAnswers.front();
        credentialAnswers.erase(credentialAnswers.begin());
        if (auto *failure = std::get_if<std::pair<QString, QString>>(&answer))
            throw cloud::auth::AuthFailure(failure->first, failure->second);
        const auto uid = std::get<std::optional<QString>>(answer);
        if (uid) current = uid;
        co_return uid;
    }
    QCoro::Task<std::optional<QVariantMap>> getDocument(QString path) override {
        if (!documents.contains(path)) co_return std::nullopt;
        co_return documents.value(path);
    }
    QCoro::Task<void> mergeDocument(QString path, QVariantMap fields, QStringList serverTimeKeys) override {
        merges.push_back({path, fields, serverTimeKeys});
        co_return;
    }
};

// The device side over a real box store in a temporary folder.
struct FakeDevice : SessionDevice {
    FakeDevice() {
        store.setFolder(dir.path());
        box = testing_support::runTask(store.openUntypedBox(QStringLiteral("auth_session")));
    }
    QCoro::Task<box::UntypedBox *> sessionBox() override { co_return box; }
    QCoro::Task<box::UntypedBox *> otpCooldownBox() override {
        if (!cooldown) cooldown = co_await store.openUntypedBox(QStringLiteral("otp_cooldown"));
        co_return cooldown;
    }
    QCoro::Task<void> clearAllData() override {
        ++dataClears;
        co_return;
    }
    QCoro::Task<void> seedCountry(QString country) override {
        seeded << country;
        co_return;
    }
    QCoro::Task<QString> deviceId() override { co_return QStringLiteral("device-1"); }

    QTemporaryDir dir;
    box::BoxStore store;
    box::UntypedBox *box = nullptr;
    box::UntypedBox *cooldown = nullptr;
    int dataClears = 0;
    QStringList seeded;
};
