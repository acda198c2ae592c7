/*
 * Checks how a void PIN is verified on a till: against the hash the device holds, or by a server
 * call when the device does not know the hash. The fixture routes that call over an in-process
 * link to an engine function, and counts the calls. Its switches make the server throw, hold its
 * answer or reply with the wrong type. Time comes from a manual clock, so a waiting check moves on
 * only when a test advances the clock or opens the gate and then drains the events.
 */
#include "core/security/void_pin.h"

#include "cloud/client/in_process_transport.h"
#include "cloud/engine/engine.h"
#include "cloud/engine/memory_storage.h"
#include "core/security/pin_hash.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "support/server_writes.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using testing_support::drainEvents;
using testing_support::runTask;

namespace {

// "u1" is the uid of the caller the link is built with. The server function derives its path from
// that uid, so the two have to agree or it would read another document.
const QString kSecurityDoc = QStringLiteral("restaurants/u1/private/security");

// Stands for a device that does not know the hash, which differs from an empty string: that one
// means the owner is known to have set no PIN.
std::optional<QString> none() {
    return std::nullopt;
}

// The owner's till asks the in-process engine, whose "verifyVoidPin" checks the hash it keeps in
// the private security document of the caller's restaurant.
class VoidPinTest : public ::testing::Test {
public:
    VoidPinTest()
        : engine(std::make_shared<cloud::engine::Engine>(std::make_unique<cloud::engine::MemoryStorage>())),
          link(std::make_shared<cloud::InProcessTransport>(engine, cloud::Caller{QStringLiteral("u1"), {}, false})) {
        engine->registerFunction(
            QStringLiteral("verifyVoidPin"),
            [this](const cloud::Caller &caller, const QVariant &data) { return verifyOnServer(caller, data); });
        server.call = [this](QString name, QVariant data) {
            // Counted before the link is tried, so a call that fails because the client is offline
            // shows up too.
            ++calls;
            return link->callFunction(std::move(name), std::move(data));
        };
    }

    QCoro::Task<QVariant> verifyOnServer(const cloud::Caller &caller, const QVariant &data) {
        // The switches are tested in this order, so an error comes at once even if the answer is
        // also held, and a held answer goes on to read the hash once the gate opens.
        if (serverError) throw *serverError;
        if (holdAnswer) co_await gate.wait();
        if (oddAnswer) co_return QVariant(QStringLiteral("yes"));
        const cloud::RemoteDocument security = engine->getDocument(
            cloud::Caller{{}, {}, true}, QStringLiteral("restaurants/%1/private/security").arg(caller.uid));
        const QString hash = security.data.value(QStringLiteral("voidPinHash")).toString();
        QVariantMap answer;
        // "configured" is sent apart from "ok" so that the client can tell a restaurant without a
        // PIN from a wrong PIN; with "ok" alone both would be false.
        answer.insert(QStringLiteral("configured"), !hash.isEmpty());
        answer.insert(QStringLiteral("ok"),
                      !hash.isEmpty() && PinHash::verify(data.toMap().value("pin").toString(), hash));
        co_return answer;
    }

    void keepHashOnServer(const QString &hash) {
        testing_support::putAsServer(*engine, kSecurityDoc, {{QStringLiteral("voidPinHash"), hash}});
    }

    // Starts the check; the clock or the link decide when it ends.
    std::shared_ptr<std::optional<VoidPinState>> start(std::optional<QString> stored, QString pin) {
        // The outer optional stays empty while the check is running. Shared ownership lets the
        // coroutine write its result even if the test has already dropped its own pointer.
        auto result = std::make_shared<std::optional<VoidPinState>>();
        // The lambda captures nothing and takes everything as parameters, because parameters are
        // kept in the coroutine frame. The lambda object is gone at the end of this statement, and
        // captures would go with it while the check is still suspended.
        [](std::optional<QString> stored, QString pin, VoidPin::Server server,
           std::shared_ptr<std::optional<VoidPinState>> out) -> QCoro::Task<> {
            auto checking = VoidPin::verify(std::move(stored), std::move(pin), std::move(server));
            *out = co_await checking;
        }(std::move(stored), std::move(pin), server, result);
        return result;
    }

    ScopedManualClock clock;
    // Declared before the link, which is constructed from it; members are initialised in this
    // order.
    std::shared_ptr<cloud::engine::Engine> engine;
    std::shared_ptr<cloud::InProcessTransport> link;
    VoidPin::Server server;
    testing_support::Gate gate;
    std::optional<cloud::Error> serverError;
    bool holdAnswer = false;
    bool oddAnswer = false;
    int calls = 0;
    LogCapture log;
};

TEST_F(VoidPinTest, RequiredUnlessTheOwnerSetNoPin) {
    EXPECT_FALSE(VoidPin::isRequired(QString()));
    // An unknown hash still asks for a PIN: the till drops the question only when it knows that
    // none was set.
    EXPECT_TRUE(VoidPin::isRequired(none()));
    EXPECT_TRUE(VoidPin::isRequired(PinHash::hashLegacy("1234")));
}

TEST_F(VoidPinTest, HeldHashIsCheckedOnTheDeviceEvenOffline) {
    // Offline, a call to the server would fail and also raise the count checked at the end, so
    // these results can come from nothing but the held hash.
    link->setOnline(false);
    struct Case {
        QString stored;
        const char *pin;
        VoidPinState expected;
    } cases[] = {
        {QString(""), "1234", VoidPinState::notConfigured},
        {PinHash::hashLegacy("1234"), "1234", VoidPinState::ok},
        {PinHash::hashLegacy("1234"), "4321", VoidPinState::wrong},
        {PinHash::hashLegacy("1234"), " 1234", VoidPinState::wrong},
        {QStringLiteral("not-a-hash"), "1234", VoidPinState::wrong},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(runTask(VoidPin::verify(c.stored, QString::fromLatin1(c.pin), server)), c.expected) << c.pin;
    }
    EXPECT_EQ(calls, 0);
}

TEST_F(VoidPinTest, DeviceWithoutTheHashAsksTheServer) {
    // Nothing has been stored yet, so the server finds an empty hash and answers with "configured"
    // false.
    EXPECT_EQ(runTask(VoidPin::verify(none(), "1234", server)), VoidPinState::notConfigured);
    keepHashOnServer(PinHash::hashLegacy("2580"));
    EXPECT_EQ(runTask(VoidPin::verify(none(), "2580", server)), VoidPinState::ok);
    EXPECT_EQ(runTask(VoidPin::verify(none(), "2581", server)), VoidPinState::wrong);
    // One call for each of the three checks: an earlier answer is not reused, and the new hash is
    // seen straight away.
    EXPECT_EQ(calls, 3);
    for (const QString &line : log.lines()) EXPECT_FALSE(line.contains("2580")) << line.toStdString();
}

TEST_F(VoidPinTest, FailedServerChecksAreUnavailable) {
    struct Case {
        const char *name;
        std::function<void(VoidPinTest &)> arrange;
        const char *logged;
    } cases[] = {
        {"offline", [](VoidPinTest &t) { t.link->setOnline(false); },
         "[VoidPin] verify failed: unavailable the client is offline"},
        {"server error",
         [](VoidPinTest &t) {
             t.serverError = cloud::Error(cloud::ErrorCode::PermissionDenied, "not your restaurant");
         },
         "[VoidPin] verify failed: permission-denied not your restaurant"},
        {"answer of another kind", [](VoidPinTest &t) { t.oddAnswer = true; },
         "[VoidPin] verify failed: the answer is not a map"},
        // Last: the case leaves the device without a functions client.
        {"no functions client", [](VoidPinTest &t) { t.server.call = {}; },
         "[VoidPin] verify failed: unavailable no cloud functions client"},
    };
    for (const Case &c : cases) {
        c.arrange(*this);
        // A capture of its own for each case keeps a line logged by an earlier one from satisfying
        // the check.
        LogCapture caseLog;
        EXPECT_EQ(runTask(VoidPin::verify(none(), "1234", server)), VoidPinState::unavailable) << c.name;
        EXPECT_TRUE(caseLog.contains(QString::fromUtf8(c.logged)))
            << c.name << ": " << caseLog.lines().join(" | ").toStdString();
        // The switches are put back after each case so that one failure does not hide the next.
        link->setOnline(true);
        serverError.reset();
        oddAnswer = false;
    }
}

TEST_F(VoidPinTest, ServerCheckWaitsEightSecondsAtMost) {
    keepHashOnServer(PinHash::hashLegacy("2580"));
    holdAnswer = true;
    auto result = start(none(), "2580");
    // Lets the check reach the held server call and begin its wait before the clock moves; time
    // advanced earlier would not count towards it.
    drainEvents();
    // With the limit at 8000 ms, the check must still be open at 7999 and end on the one that
    // follows.
    clock->advance(VoidPin::kServerCheckWaitMs - 1);
    drainEvents();
    EXPECT_FALSE(result->has_value());
    clock->advance(1);
    drainEvents();
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ(**result, VoidPinState::unavailable);
    EXPECT_TRUE(log.contains("[VoidPin] verify failed: no answer within 8000 ms"));
    gate.release();  // a late answer changes nothing
    drainEvents();
    EXPECT_EQ(**result, VoidPinState::unavailable);
}

TEST(VoidPinRequestTest, ServerCheckNamesTheActiveBusinessWhenKnown) {
    // Three requests are recorded: without an activeBusiness function, with one that names "b2",
    // and with one that knows of none. Just the second may carry "businessId"; the key is left out
    // otherwise and not sent empty.
    std::vector<QVariantMap> sent;
    VoidPin::Server server;
    server.call = [&sent](QString, QVariant data) -> QCoro::Task<QVariant> {
        sent.push_back(data.toMap());
        co_return QVariant(QVariantMap{{QStringLiteral("configured"), false}});
    };
    testing_support::runTask(VoidPin::verify(std::nullopt, QStringLiteral("1234"), server));
    server.activeBusiness = [] { return std::optional<QString>(QStringLiteral("b2")); };
    testing_support::runTask(VoidPin::verify(std::nullopt, QStringLiteral("1234"), server));
    server.activeBusiness = [] { return std::optional<QString>(); };
    testing_support::runTask(VoidPin::verify(std::nullopt, QStringLiteral("1234"), server));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], (QVariantMap{{QStringLiteral("pin"), QStringLiteral("1234")}}));
    EXPECT_EQ(sent[1].value(QStringLiteral("businessId")), QStringLiteral("b2"));
    EXPECT_FALSE(sent[2].contains(QStringLiteral("businessId")));
}

}  // namespace
