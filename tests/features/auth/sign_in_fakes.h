/*
 * Stands in for the services behind the sign-in flows, so a test can choose each answer, delay or
 * failure and afterwards read what was asked. Answers come from plain fields that are read when a
 * call runs, so they have to be set before the flow reaches that call. Counters and lists grow
 * with the calls and are not reset between flows. FlowWorld places this fake and the session fakes
 * in one state container, and the flows under test receive that container together with the same
 * services object. Delays follow the clock that async::delay uses, while an unset duration or
 * answer parks the call on a shared gate.
 */
#pragma once

#include "session_fakes.h"

#include "features/auth/auth_providers.h"
#include "features/auth/sign_in_outcome.h"
#include "features/auth/sign_in_services.h"

#include "core/state/providers.h"
#include "core/utils/async.h"

#include <QJsonObject>

#include <functional>
#include <ostream>

// Sign-in services that answer (QCoro moves from a member named in co_return, so each answer
// is handed out as a copy) as the test sets them up and record what was asked.
struct FakeSignInServices : SignInServices {
    // Restores: how long each takes (none: never ends) and its result.
    std::optional<qint64> restoreTakesMs = 0;
    bool restoreResult = true;
    std::vector<RestoreOptions> restores;
    int restoresEnded = 0;
    bool cloudStarted = true;
    std::optional<bool> cloudData = false;     // none: the question never ends
    std::map<QString, QVariantMap> staffDocs;  // "<uid>/<business>/<staffId>"
    QStringList staffReads;
    bool settings = false;
    bool bills = false;
    QString lastOwner;
    int clears = 0;
    bool clearFails = false;
    QStringList seeded;
    OnboardingFlags flags{true, false};
    std::optional<QVariantMap> staffAccess;
    std::vector<BusinessEntry> businesses;
    cloud::EndpointAnswer pairing{200, QJsonObject{}};
    bool pairingFails = false;
    QStringList pairedCodes, tokens;
    int signOuts = 0;
    StaffLoginResult roster =
        StaffLoginResult::refused("Mobile not registered. Check the number or ask admin to add this staff.");
    StaffLoginResult server = StaffLoginResult::refused("Wrong PIN for this mobile.");
    int rosterAsked = 0, serverAsked = 0;
    std::optional<StaffRole> serverRole;

    QCoro::Task<void> firstAuthState() override {
        // Thrown inside a coroutine, the exception is kept in the task and comes out where the
        // caller awaits it, not at the call itself.
        if (!cloudStarted) throw std::runtime_error("not started");
        co_return;
    }
    QCoro::Task<utils::Result<>> restoreAllData(RestoreOptions options) override {
        // The options are recorded before any waiting, so a restore that never ends still shows up
        // in restores while restoresEnded stays behind.
        restores.push_back(options);
        if (!restoreTakesMs) co_await never.wait();
        if (*restoreTakesMs > 0) co_await async::delay(*restoreTakesMs);
        // The count rises before the callback runs, so code called from onSettingsReady already
        // sees this restore as ended. The callback also runs when restoreResult is false: a failed
        // restore here still reports its settings as ready.
        ++restoresEnded;
        if (options.onSettingsReady) options.onSettingsReady();
        if (restoreResult) co_return utils::Result<>();
        co_return utils::Failure{QStringLiteral("Could not restore your data."), QStringLiteral("the fake's answer")};
    }
    QCoro::Task<bool> hasCloudData(QString) override {
        if (!cloudData) co_await never.wait();
        co_return *cloudData;
    }
    QCoro::Task<std::optional<QVariantMap>> staffDocument(QString uid, QString business, QString staffId) override {
        // The id is noted before the lookup, so reads of documents that do not exist are recorded
        // too. Only the staff id is kept, not the owner or the business.
        staffReads << staffId;
        const QString key = uid + "/" + business + "/" + staffId;
        // The count check comes first because operator[] on a std::map would insert an empty
        // document for a missing key, and later reads would then find it.
        if (!staffDocs.count(key)) co_return std::nullopt;
        co_return std::optional<QVariantMap>(staffDocs[key]);
    }
    bool hasSettings() override { return settings; }
    bool billsEmpty() override { return !bills; }
    QString lastOwnerUid() override { return lastOwner; }
    QCoro::Task<void> clearAllData() override {
        // Counted before the throw, so clears tells how many attempts were made, failed ones
        // included.
        ++clears;
        if (clearFails) throw std::runtime_error("box locked");
        co_return;
    }
    QCoro::Task<void> seedCountryLocal(QString country) override {
        seeded << country;
        co_return;
    }
    QCoro::Task<OnboardingFlags> onboardingFlags() override { co_return OnboardingFlags(flags); }
    QCoro::Task<std::optional<QVariantMap>> claimStaffAccess() override {
        co_return std::optional<QVariantMap>(staffAccess);
    }
    QCoro::Task<std::vector<BusinessEntry>> getBusinesses() override {
        co_return std::vector<BusinessEntry>(businesses);
    }
    QCoro::Task<cloud::EndpointAnswer> pairWindowsDevice(QString code) override {
        // The code is recorded even when the call then fails, so a test can check what was sent in
        // both cases. The failure is a cloud error for an overrun deadline, not an endpoint answer
        // with an error status.
        pairedCodes << code;
        if (pairingFails) throw cloud::Error(cloud::ErrorCode::DeadlineExceeded, "no answer");
        co_return cloud::EndpointAnswer(pairing);
    }
    QCoro::Task<void> signInWithCustomToken(QString token) override {
        tokens << token;
        co_return;
    }
    QCoro::Task<void> signOut() override {
        ++signOuts;
        co_return;
    }
    QCoro::Task<StaffLoginResult> findByMobileAndPin(QString, QString, StaffRole) override {
        ++rosterAsked;
        StaffLoginResult answer = roster;
        co_return answer;
    }
    QCoro::Task<StaffLoginResult> loginCrossTablet(QString, QString, std::optional<StaffRole> role) override {
        ++serverAsked;
        // Holds the role of the latest call only. It is empty both before the first call and after
        // a call without a role; serverAsked tells the two apart.
        serverRole = role;
        StaffLoginResult answer = server;
        co_return answer;
    }

    // Calls parked here stay suspended for as long as the gate is closed. Fakes derived from this
    // one can wait on it as well.
    testing_support::Gate never;
};

// A state container whose session and sign-in services are fakes.
struct FlowWorld {
    // One FakeCloud fills two places of SessionServices, so what a flow does through either of
    // them lands in the same object.
    FlowWorld()
        : container({sessionServicesProvider.overrideWithValue(SessionServices{cloud, cloud, device}),
                     signInServicesProvider.overrideWithValue(services)}) {}

    AuthNotifier &notifier() { return container.notifier(authProvider); }

    std::shared_ptr<FakeCloud> cloud = std::make_shared<FakeCloud>();
    std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
    std::shared_ptr<FakeSignInServices> fake = std::make_shared<FakeSignInServices>();
    // The same object as fake under its interface type: tests set fields through fake and hand
    // services to the flows.
    std::shared_ptr<SignInServices> services = fake;
    // Declared after the fakes because members are built in declaration order and the constructor
    // hands those fakes to the container's overrides.
    state::ProviderContainer container;
    bool shown = true;
    // Reads shown at the moment of the call, so a test can set it to false while a flow is waiting
    // and the flow sees the change when it resumes.
    std::function<bool()> isShown = [this] { return shown; };
};

// Starts `task` and keeps its value once it ends.
template <typename T>
std::shared_ptr<std::optional<T>> started(QCoro::Task<T> task) {
    return testing_support::startTask(std::move(task));
}

// GoogleTest finds this by argument-dependent lookup and prints the outcome in failure messages
// instead of raw bytes. It is inline because the header may be included in several translation
// units.
inline void PrintTo(const SignInOutcome &o, std::ostream *os) {
    *os << "{message: " << (o.message ? o.message->toStdString() : "none")
        << ", route: " << (o.route ? o.route->toStdString() : "none") << "}";
}
