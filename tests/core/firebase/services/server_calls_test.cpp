// The gateway's server calls through the functions client to functions on an in-process engine:
// what each sends, how long it waits, and what it makes of the answer.
#include "cloud/client/in_process_transport.h"
#include "cloud/client/services/functions_client.h"
#include "cloud/engine/engine.h"
#include "cloud/engine/memory_storage.h"
#include "core/firebase/cloud_calls.h"
#include "core/firebase/firebase_service.h"
#include "core/firebase/services/client_services.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "support/test_device.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using testing_support::drainEvents;
using testing_support::runTask;

namespace {

// The signed-in user's token as a test sees it: refreshes are counted in the order of events.
class RecordingIdentity final : public firebase::CloudIdentity {
public:
    // The list is shared with the storage and the served functions, so one list shows the order
    // across all three.
    explicit RecordingIdentity(QStringList &events) : events_(events) {}
    QCoro::Task<> refreshIdToken() override {
        if (signedOut) throw cloud::Error(cloud::ErrorCode::Unauthenticated, QStringLiteral("signed out"));
        events_ << QStringLiteral("refresh");
        co_return;
    }
    QCoro::Task<QVariantMap> idTokenClaims() override {
        if (signedOut) throw cloud::Error(cloud::ErrorCode::Unauthenticated, QStringLiteral("signed out"));
        co_return claims;
    }
    QVariantMap claims;
    bool signedOut = false;

private:
    QStringList &events_;
};

// File storage that keeps what it was asked; objects named in `missing` cannot be deleted.
class RecordingStorage final : public firebase::FileStorage {
public:
    explicit RecordingStorage(QStringList &events) : events_(events) {}
    // Records the request as one line of text and answers a link made from the path; the local
    // file is not read. A refused upload throws before recording, so an empty event list means
    // nothing was stored.
    QCoro::Task<QString> upload(QString objectPath, QString, QString contentType,
                                QMap<QString, QString> metadata) override {
        if (fail) throw cloud::Error(cloud::ErrorCode::PermissionDenied, QStringLiteral("refused"));
        QString event = QStringLiteral("upload %1 %2").arg(objectPath, contentType);
        // A QMap iterates in key order, which fixes the order of the metadata in the line.
        for (auto it = metadata.cbegin(); it != metadata.cend(); ++it) event += QStringLiteral(" %1=%2").arg(it.key(), it.value());
        events_ << event;
        co_return QStringLiteral("https://files.example/") + objectPath;
    }
    // Records first and throws after, so attempts on missing objects show up as well.
    QCoro::Task<> remove(QString objectPath) override {
        events_ << QStringLiteral("remove ") + objectPath;
        if (missing.contains(objectPath)) throw cloud::Error(cloud::ErrorCode::NotFound, objectPath);
        co_return;
    }
    QStringList missing;
    bool fail = false;

private:
    QStringList &events_;
};

// Runs the functions client against an in-process engine, with the token and the file storage
// replaced by recorders. A test serves a function, calls the gateway, then checks the answer, the
// recorded events and the data the function received.
class ServerCallsTest : public ::testing::Test {
protected:
    ServerCallsTest()
        : engine(std::make_shared<cloud::engine::Engine>(std::make_unique<cloud::engine::MemoryStorage>())),
          link(std::make_shared<cloud::InProcessTransport>(engine)),
          functions(std::make_shared<cloud::FunctionsClient>(link, nullptr)),
          identity(events),
          storage(events) {
        FirebaseService::resetForTests();
        FirebaseService::setFunctions(&functions);
        FirebaseService::setIdentity(&identity);
        FirebaseService::setFileStorage(&storage);
        session.insert(QStringLiteral("uid"), QStringLiteral("u1"));
    }
    ~ServerCallsTest() override {
        // Calls still parked on the gate are let go and run out first, while the members exist and
        // before the services are taken away.
        gate.release();
        drainEvents();
        FirebaseService::setFunctions(nullptr);
        FirebaseService::setIdentity(nullptr);
        FirebaseService::setFileStorage(nullptr);
        FirebaseService::resetForTests();
    }

    // The function `name` answers `answer`, or throws `error` when one is given.
    void serve(const QString &name, QVariantMap answer, std::optional<cloud::Error> error = std::nullopt) {
        // Serving a name again replaces its earlier answer, which the tests use to go through
        // several answers. The arguments are captured by value because the caller's temporaries
        // are gone when the function runs.
        engine->registerFunction(
            name, [this, name, answer, error](const cloud::Caller &, const QVariant &data) -> QCoro::Task<QVariant> {
                // Data and event are recorded before the error is thrown, so refused calls count
                // as made.
                received[name] = data.toMap();
                events << QStringLiteral("call ") + name;
                if (error) throw *error;
                co_return answer;
            });
    }
    // Writes a small file and returns its path. The QFile closes when it leaves scope, so the
    // content is written out before the caller uses the path.
    QString file(const QString &name) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("bytes");
        return path;
    }

    // Time stands still until a test moves it, which makes the exact time-outs and the cut-off
    // text comparable.
    ScopedManualClock clock;
    std::shared_ptr<cloud::engine::Engine> engine;
    std::shared_ptr<cloud::InProcessTransport> link;
    firebase::ClientFunctions functions;
    // Must come before identity and storage, which keep a reference to it from their construction.
    QStringList events;
    RecordingIdentity identity;
    RecordingStorage storage;
    testing_support::TestDevice deviceSession;
    QVariantMap &session = deviceSession.session;
    QHash<QString, QVariantMap> received;
    testing_support::Gate gate;
    QTemporaryDir dir;
    LogCapture log;
};

const cloud::Error kRefused(cloud::ErrorCode::PermissionDenied, QStringLiteral("Not allowed"));

// The refresh has to follow the grant, since only a token fetched afterwards can carry what was
// granted. The text "true" is no grant: the answer is passed on unchanged, but the token is left
// alone.
TEST_F(ServerCallsTest, StaffAccessRefreshesTheTokenOnlyWhenGranted) {
    const QVariantMap granted{{"isStaff", true}, {"restaurantUid", "own1"}, {"role", "cashier"}};
    serve("claimStaffAccess", granted);
    EXPECT_EQ(runTask(FirebaseService::claimStaffAccess()), granted);
    EXPECT_EQ(events, (QStringList{"call claimStaffAccess", "refresh"}));

    events.clear();
    serve("claimStaffAccess", {{"isStaff", "true"}});
    EXPECT_EQ(runTask(FirebaseService::claimStaffAccess()), (QVariantMap{{"isStaff", "true"}}));
    EXPECT_EQ(events, QStringList{"call claimStaffAccess"});

    // A refusal becomes an empty result plus a log line; it does not reach the caller.
    serve("claimStaffAccess", {}, kRefused);
    EXPECT_EQ(runTask(FirebaseService::claimStaffAccess()), std::nullopt);
    EXPECT_TRUE(log.contains("claimStaffAccess failed: permission-denied: Not allowed"));
}

// Unlike the staff claim, this call lets the error through, so the caller has to handle it.
TEST_F(ServerCallsTest, PairingCodeCarriesTheBusinessAndItsFailuresReachTheCaller) {
    serve("generateWindowsPairingCode", {{"code", "123456"}});
    EXPECT_EQ(runTask(FirebaseService::generateWindowsPairingCode("b1")).value("code"), QVariant("123456"));
    EXPECT_EQ(received.value("generateWindowsPairingCode"), (QVariantMap{{"businessId", "b1"}}));

    serve("generateWindowsPairingCode", {}, kRefused);
    EXPECT_THROW(runTask(FirebaseService::generateWindowsPairingCode("")), cloud::Error);
}

// Only the time-outs: a functions link that never answers and records the call option.
class SilentFunctions final : public firebase::CloudFunctions {
public:
    // Notes the option before waiting, so it is known even though the answer comes only at the
    // gate's release.
    QCoro::Task<QVariantMap> call(QString, QVariantMap, std::optional<int64_t> callTimeoutMs) override {
        callTimeouts.push_back(callTimeoutMs);
        co_await gate->wait();
        co_return QVariantMap();
    }
    std::vector<std::optional<int64_t>> callTimeouts;
    testing_support::Gate *gate = nullptr;
};

// For each call the clock stops one millisecond short of the bound, where the call must still be
// pending, and then takes the last step. Pairing passes 25 000 ms on to the call and itself gives
// up at 27 000; the others wait 120 000 and pass no option.
TEST_F(ServerCallsTest, EachCallWaitsAsLongAsItsBoundAllows) {
    SilentFunctions silent;
    silent.gate = &gate;
    FirebaseService::setFunctions(&silent);
    struct Case {
        const char *what;
        std::function<QCoro::Task<>()> start;
        int64_t waitMs;
        std::optional<int64_t> callOption;
    };
    std::optional<QString> deletion;
    // This and the next starting value differ from the expected empty results, so a call that did
    // not assign its result would be noticed.
    std::optional<int64_t> cleared = 99;
    std::optional<QVariantMap> stale = QVariantMap{{"total", 1}};
    bool pairingFailed = false;
    const std::vector<Case> cases = {
        {"pairing",
         [&]() -> QCoro::Task<> {
             // Pairing throws at its time-out, so the error is caught and its code checked here;
             // the other calls turn it into a result.
             try {
                 auto pairing = FirebaseService::generateWindowsPairingCode("");
                 co_await pairing;
             } catch (const cloud::Error &e) {
                 pairingFailed = e.code() == cloud::ErrorCode::DeadlineExceeded;
             }
         },
         27'000, 25'000},
        {"deletion",
         [&]() -> QCoro::Task<> {
             auto deleting = FirebaseService::deleteAccountEverywhere();
             deletion = co_await deleting;
         },
         120'000, std::nullopt},
        {"bills",
         [&]() -> QCoro::Task<> {
             auto clearing = FirebaseService::clearBillsEverywhere();
             cleared = co_await clearing;
         },
         120'000, std::nullopt},
        {"stale orders",
         [&]() -> QCoro::Task<> {
             auto clearing = FirebaseService::clearStaleKitchenOrders(true);
             stale = co_await clearing;
         },
         120'000, std::nullopt},
    };
    for (const Case &c : cases) {
        bool done = false;
        // The lambda captures nothing and takes pointers: parameters are copied into the
        // coroutine's frame, while captures would stay in the lambda object.
        auto run = [](const Case *c, bool *done) -> QCoro::Task<> {
            auto started = c->start();
            co_await started;
            *done = true;
        };
        // The returned task is not kept; a QCoro task starts at the call and its frame lives on
        // until it finishes.
        run(&c, &done);
        clock->advance(c.waitMs - 1);
        drainEvents();
        EXPECT_FALSE(done) << c.what;
        clock->advance(1);
        drainEvents();
        EXPECT_TRUE(done) << c.what;
        EXPECT_EQ(silent.callTimeouts.back(), c.callOption) << c.what;
    }
    EXPECT_TRUE(pairingFailed);
    // A time-out counts as not reaching the servers, so the user reads the same words as when
    // offline.
    EXPECT_EQ(deletion,
              QString("Could not reach our servers. Nothing was deleted — check your internet and try again."));
    EXPECT_EQ(cleared, std::nullopt);
    EXPECT_TRUE(log.contains("clearBillsEverywhere failed: deadline-exceeded"));
    EXPECT_EQ(stale, std::nullopt);
    // The device stopped waiting: no error of the server, so the error's own text.
    EXPECT_EQ(FirebaseService::lastClearStaleError(),
              "deadline-exceeded: clearStaleKitchenOrders gave no answer within 120 seconds");
}

// Only a boolean true counts, in the function's answer and in the token's claims alike; the text
// "true" is turned down in both.
TEST_F(ServerCallsTest, TheMakersClaim) {
    serve("claimSuperadmin", {{"success", true}});
    EXPECT_TRUE(runTask(FirebaseService::claimSuperadmin()));
    EXPECT_EQ(events, (QStringList{"call claimSuperadmin", "refresh"}));
    serve("claimSuperadmin", {{"success", "true"}});
    EXPECT_FALSE(runTask(FirebaseService::claimSuperadmin()));
    serve("claimSuperadmin", {}, kRefused);
    EXPECT_FALSE(runTask(FirebaseService::claimSuperadmin()));
    // Only the refusal is logged: an answer of the wrong shape is no failure of the call.
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.contains("claimSuperadmin failed: permission-denied"));

    identity.claims = {{"superadmin", true}};
    EXPECT_TRUE(runTask(FirebaseService::isSuperadmin()));
    identity.claims = {{"superadmin", "true"}};
    EXPECT_FALSE(runTask(FirebaseService::isSuperadmin()));
    identity.claims = {{"superadmin", true}};
    // The claims still say true, so the false comes from the failed token lookup alone. Without an
    // identity the answer is false as well.
    identity.signedOut = true;
    EXPECT_FALSE(runTask(FirebaseService::isSuperadmin()));
    FirebaseService::setIdentity(nullptr);
    EXPECT_FALSE(runTask(FirebaseService::isSuperadmin()));
}

// An empty result means the deletion went through; otherwise the result is a text to show. The
// server's own message is used when there is one, its code when the message is empty, and an
// unavailable server gets the fixed text about the connection.
TEST_F(ServerCallsTest, AccountDeletionAnswersInWordsForTheUser) {
    FirebaseService::setSupportEmail(QStringLiteral("help@example.com"));
    struct Case {
        QVariantMap answer;
        std::optional<cloud::Error> error;
        std::optional<QString> want;
    };
    // A loginError of null counts as none, while a text means the data is gone but the login is
    // not, and the support address set above goes into the sentence.
    const Case cases[] = {
        {{{"deleted", true}}, std::nullopt, std::nullopt},
        {{{"loginError", QVariant::fromValue(nullptr)}}, std::nullopt, std::nullopt},
        {{{"loginError", "auth/internal"}},
         std::nullopt,
         "Your data was deleted, but the phone login could not be removed (auth/internal). Please email "
         "help@example.com and we will finish it."},
        {{}, kRefused, "Not allowed"},
        {{}, cloud::Error(cloud::ErrorCode::FailedPrecondition, QString()), "failed-precondition"},
        {{},
         cloud::Error(cloud::ErrorCode::Unavailable, QStringLiteral("offline")),
         "Could not reach our servers. Nothing was deleted — check your internet and try again."},
    };
    for (const Case &c : cases) {
        serve("deleteMyRestaurant", c.answer, c.error);
        EXPECT_EQ(runTask(FirebaseService::deleteAccountEverywhere()), c.want);
        EXPECT_EQ(received.value("deleteMyRestaurant"), (QVariantMap{{"deleteLogin", true}}));
    }
    EXPECT_TRUE(log.lines().isEmpty());
}

// An answer without removed counts as 0, but removed given as text is a failure, so the caller
// gets no number it could take for a count.
TEST_F(ServerCallsTest, ClearingBillsNamesTheBusinessOrNull) {
    serve("clearMyBills", {{"removed", 7}});
    EXPECT_EQ(runTask(FirebaseService::clearBillsEverywhere()), 7);
    // value() gives a null for an absent key too, so contains() shows that the key was really
    // sent.
    EXPECT_TRUE(received.value("clearMyBills").contains("businessId"));
    EXPECT_TRUE(received.value("clearMyBills").value("businessId").isNull());

    session.insert(QStringLiteral("activeBusinessId"), QStringLiteral(" b2 "));
    serve("clearMyBills", {});
    EXPECT_EQ(runTask(FirebaseService::clearBillsEverywhere()), 0);
    EXPECT_EQ(received.value("clearMyBills"), (QVariantMap{{"businessId", "b2"}}));

    serve("clearMyBills", {}, kRefused);
    EXPECT_EQ(runTask(FirebaseService::clearBillsEverywhere()), std::nullopt);
    EXPECT_TRUE(log.contains("clearBillsEverywhere failed: permission-denied"));

    // A count that is no number says nothing about what was removed.
    serve("clearMyBills", {{"removed", "7"}});
    EXPECT_EQ(runTask(FirebaseService::clearBillsEverywhere()), std::nullopt);
    EXPECT_TRUE(log.contains("clearBillsEverywhere failed: clearMyBills: key \"removed\""));
}

// The cut-off is the current time minus 24 hours as ISO text, sent along with the number of hours.
// Only the apply flag changes between the two rounds.
TEST_F(ServerCallsTest, StaleKitchenOrdersSendADayOldCutOffAndKeepTheLastError) {
    const QVariantMap counts{{"total", 5}, {"paid", 2}, {"unbilledValue", 340.5}};
    // Worked out before the calls; it matches what they send because the manual clock does not
    // move in between.
    const QString cutoff = DateTime::now().addSeconds(-24 * 60 * 60).toIso8601String();
    for (bool apply : {false, true}) {
        serve("clearStaleKitchenOrders", counts);
        EXPECT_EQ(runTask(FirebaseService::clearStaleKitchenOrders(apply)), counts);
        const QVariantMap sent = received.value("clearStaleKitchenOrders");
        EXPECT_EQ(sent.value("cutoff"), QVariant(cutoff));
        EXPECT_EQ(sent.value("olderThanHours"), QVariant(qint64(24)));
        EXPECT_EQ(sent.value("apply"), QVariant(apply));
        EXPECT_TRUE(sent.value("businessId").isNull());
    }

    // Without a message the kept error is the code alone; with one it is code, dash and message.
    serve("clearStaleKitchenOrders", {}, cloud::Error(cloud::ErrorCode::PermissionDenied, QString()));
    EXPECT_EQ(runTask(FirebaseService::clearStaleKitchenOrders()), std::nullopt);
    EXPECT_EQ(FirebaseService::lastClearStaleError(), "permission-denied");
    EXPECT_TRUE(log.contains("clearStaleKitchenOrders failed: "));
    serve("clearStaleKitchenOrders", {}, kRefused);
    runTask(FirebaseService::clearStaleKitchenOrders());
    EXPECT_EQ(FirebaseService::lastClearStaleError(), "permission-denied — Not allowed");
    // A success clears the error, so an old one is not shown for a run that worked.
    serve("clearStaleKitchenOrders", counts);
    runTask(FirebaseService::clearStaleKitchenOrders());
    EXPECT_EQ(FirebaseService::lastClearStaleError(), "");
}

TEST_F(ServerCallsTest, DemoVideoRecords) {
    serve("setDemoVideo", {{"success", true}});
    EXPECT_TRUE(runTask(FirebaseService::setDemoVideo("cashier", "Cashier — how to", "https://v/1.mp4")));
    EXPECT_EQ(received.value("setDemoVideo"),
              (QVariantMap{{"key", "cashier"}, {"title", "Cashier — how to"}, {"url", "https://v/1.mp4"}}));
    // The text "true" is not accepted as success, and a refusal gives the same false but leaves a
    // log line.
    serve("removeDemoVideo", {{"success", "true"}});
    EXPECT_FALSE(runTask(FirebaseService::removeDemoVideo("cashier")));
    EXPECT_EQ(received.value("removeDemoVideo"), (QVariantMap{{"key", "cashier"}}));
    serve("removeDemoVideo", {}, kRefused);
    EXPECT_FALSE(runTask(FirebaseService::removeDemoVideo("cashier")));
    EXPECT_TRUE(log.contains("removeDemoVideo failed: permission-denied"));
}

// The extension is matched without regard to case. jpeg is stored as jpg, and gif, which gets no
// type of its own here, ends up as jpg with image/jpeg too.
TEST_F(ServerCallsTest, TheReceiptLogoIsStoredByItsNamesExtension) {
    struct Case {
        const char *name;
        const char *stored;
    };
    const Case cases[] = {
        {"LOGO.WEBP", "upload restaurants/u1/branding/logo.webp image/webp"},
        {"logo.png", "upload restaurants/u1/branding/logo.png image/png"},
        {"logo.jpeg", "upload restaurants/u1/branding/logo.jpg image/jpeg"},
        {"logo.gif", "upload restaurants/u1/branding/logo.jpg image/jpeg"},
    };
    for (const Case &c : cases) {
        events.clear();
        const auto link = runTask(FirebaseService::uploadReceiptLogo(file(c.name)));
        EXPECT_EQ(events, QStringList{c.stored});
        EXPECT_TRUE(link && link->startsWith("https://files.example/restaurants/u1/branding/logo"));
    }

    // With an active business the branding folder moves under that business, so its logo does not
    // replace the owner's.
    session.insert(QStringLiteral("activeBusinessId"), QStringLiteral("b7"));
    events.clear();
    runTask(FirebaseService::uploadReceiptLogo(file("a.png")));
    EXPECT_EQ(events, QStringList{"upload restaurants/u1/businesses/b7/branding/logo.png image/png"});

    // From here no upload may be recorded: the file does not exist, then the storage refuses, then
    // there is no owner. The empty list at the end covers all three.
    events.clear();
    EXPECT_EQ(runTask(FirebaseService::uploadReceiptLogo(dir.filePath("missing.png"))), std::nullopt);
    storage.fail = true;
    EXPECT_EQ(runTask(FirebaseService::uploadReceiptLogo(file("a.png"))), std::nullopt);
    EXPECT_TRUE(log.contains("uploadReceiptLogo failed: permission-denied"));
    session.clear();
    storage.fail = false;
    EXPECT_EQ(runTask(FirebaseService::uploadReceiptLogo(file("a.png"))), std::nullopt);
    EXPECT_TRUE(events.isEmpty());
}

// Table 12 and seat 3 arrive as text metadata beside the order id; seatNumber stands before
// tableNumber because the map sorts its keys.
TEST_F(ServerCallsTest, AVoiceNoteIsStoredUnderTheOwnerWithItsOrderTableAndSeat) {
    runTask(FirebaseService::uploadVoiceOrder("u1", "WO-7", file("note.m4a"), 12, 3));
    EXPECT_EQ(events, QStringList{"upload restaurants/u1/voice_orders/WO-7.m4a audio/mp4 orderId=WO-7 seatNumber=3 "
                                  "tableNumber=12"});
}

// The call gets no extension, so jpg, png and webp are tried in turn. The two that do not exist
// neither stop the round nor get logged.
TEST_F(ServerCallsTest, RemovingTheLogoTriesEveryExtension) {
    storage.missing = {"restaurants/u1/branding/logo.jpg", "restaurants/u1/branding/logo.webp"};
    runTask(FirebaseService::deleteReceiptLogo());
    EXPECT_EQ(events, (QStringList{"remove restaurants/u1/branding/logo.jpg", "remove restaurants/u1/branding/logo.png",
                                   "remove restaurants/u1/branding/logo.webp"}));
    EXPECT_TRUE(log.lines().isEmpty());
    events.clear();
    session.clear();
    runTask(FirebaseService::deleteReceiptLogo());
    EXPECT_TRUE(events.isEmpty());
}

// The token is refreshed before each upload. The stored name and type do not follow the file's own
// extension: clip.mov becomes cashier.mp4 and photo.PNG becomes p1_abc.jpg.
TEST_F(ServerCallsTest, MakerUploadsRefreshTheTokenFirst) {
    EXPECT_EQ(runTask(FirebaseService::uploadDemoVideo("cashier", file("clip.mov"))),
              QString("https://files.example/app_config/demo_videos/cashier.mp4"));
    EXPECT_EQ(runTask(FirebaseService::uploadProductImage("p1_abc", file("photo.PNG"))),
              QString("https://files.example/app_config/products/images/p1_abc.jpg"));
    EXPECT_EQ(events, (QStringList{"refresh", "upload app_config/demo_videos/cashier.mp4 video/mp4", "refresh",
                                   "upload app_config/products/images/p1_abc.jpg image/jpeg"}));

    // A missing file gives an empty result, but the cases after it throw: a key that would leave
    // its folder, a refused upload, and a refresh without a signed-in user.
    EXPECT_EQ(runTask(FirebaseService::uploadDemoVideo("cashier", dir.filePath("none.mp4"))), std::nullopt);
    EXPECT_THROW(runTask(FirebaseService::uploadDemoVideo("../x", file("clip.mov"))), cloud::Error);
    storage.fail = true;
    EXPECT_THROW(runTask(FirebaseService::uploadProductImage("p1", file("photo.jpg"))), cloud::Error);
    identity.signedOut = true;
    // Taken back so that the refresh is the only thing left that can throw.
    storage.fail = false;
    EXPECT_THROW(runTask(FirebaseService::uploadDemoVideo("cashier", file("clip.mov"))), cloud::Error);
}

// Images come out as a string list, empty when the product has none, so a caller can read them
// without checking. One entry that is no map empties the whole result and is logged; an answer
// without products is just empty.
TEST_F(ServerCallsTest, TheShopsCatalogue) {
    serve("getProducts", {{"products", QVariantList{QVariantMap{{"id", "p1"}, {"name", "TM-T82"}, {"price", 9999.0}},
                                                    QVariantMap{{"id", "p2"}, {"images", QVariantList{"a", "b"}}}}}});
    const std::vector<QVariantMap> products = runTask(FirebaseService::getProducts());
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[0].value("images"), QVariant(QStringList()));
    EXPECT_EQ(products[1].value("images"), QVariant(QStringList{"a", "b"}));

    serve("getProducts", {{"products", QVariantList{"not a map"}}});
    EXPECT_TRUE(runTask(FirebaseService::getProducts()).empty());
    EXPECT_TRUE(log.contains("getProducts failed: "));
    serve("getProducts", {});
    EXPECT_TRUE(runTask(FirebaseService::getProducts()).empty());

    serve("setProduct", {{"success", true}, {"id", "p9"}});
    EXPECT_EQ(runTask(FirebaseService::setProduct(true, "58 mm", "p9", {"https://i/1"}, "Mini", 4999.5)),
              QString("p9"));
    EXPECT_EQ(received.value("setProduct"), (QVariantMap{{"active", true},
                                                         {"description", "58 mm"},
                                                         {"id", "p9"},
                                                         {"images", QStringList{"https://i/1"}},
                                                         {"name", "Mini"},
                                                         {"price", 4999.5}}));
    // The id is there, but success false outweighs it.
    serve("setProduct", {{"success", false}, {"id", "p9"}});
    EXPECT_EQ(runTask(FirebaseService::setProduct(true, "", "p9", {}, "Mini", 1)), std::nullopt);

    serve("removeProduct", {{"success", true}});
    EXPECT_TRUE(runTask(FirebaseService::removeProduct("p9")));
    EXPECT_EQ(received.value("removeProduct"), (QVariantMap{{"id", "p9"}}));
}

// Creating an order lets a refusal through as an error but turns success false into an empty
// result, so a caller has to handle both. The founder's list hides a refusal behind an empty list
// and a log line.
TEST_F(ServerCallsTest, PrinterOrders) {
    serve("createPrinterOrder", {{"success", true}, {"paymentUrl", "https://pay/1"}});
    const auto order = runTask(FirebaseService::createPrinterOrder("MG Road", "Asha", "9800000000", "p1", 2));
    ASSERT_TRUE(order);
    EXPECT_EQ(order->value("paymentUrl"), QVariant("https://pay/1"));
    EXPECT_EQ(received.value("createPrinterOrder"), (QVariantMap{{"deliveryAddress", "MG Road"},
                                                                 {"name", "Asha"},
                                                                 {"phone", "9800000000"},
                                                                 {"productId", "p1"},
                                                                 {"qty", qint64(2)}}));
    serve("createPrinterOrder", {{"success", false}});
    EXPECT_EQ(runTask(FirebaseService::createPrinterOrder("MG Road", "", "", "p1", 1)), std::nullopt);
    serve("createPrinterOrder", {}, kRefused);
    EXPECT_THROW(runTask(FirebaseService::createPrinterOrder("MG Road", "", "", "p1", 1)), cloud::Error);

    const QVariantList orders{QVariantMap{{"id", "o1"}, {"status", "paid"}}};
    serve("myPrinterOrders", {{"orders", orders}});
    serve("founderPrinterOrders", {}, kRefused);
    EXPECT_EQ(runTask(FirebaseService::myPrinterOrders()), (std::vector<QVariantMap>{orders[0].toMap()}));
    EXPECT_TRUE(runTask(FirebaseService::founderPrinterOrders()).empty());
    EXPECT_TRUE(log.contains("founderPrinterOrders failed: permission-denied"));

    serve("updatePrinterOrder", {{"success", true}});
    // Without a tracking number the key is left out altogether, as the exact comparison shows;
    // with one it is added.
    EXPECT_TRUE(runTask(FirebaseService::updatePrinterOrder("o1", "delivered")));
    EXPECT_EQ(received.value("updatePrinterOrder"), (QVariantMap{{"orderId", "o1"}, {"status", "delivered"}}));
    EXPECT_TRUE(runTask(FirebaseService::updatePrinterOrder("o1", "shipped", QStringLiteral("AWB123"))));
    EXPECT_EQ(received.value("updatePrinterOrder").value("tracking"), QVariant("AWB123"));
}

// With no functions set, a call fails as unavailable and then follows its own rule: clearing bills
// logs and returns nothing, pairing throws.
TEST_F(ServerCallsTest, WithoutServerFunctionsEveryCallFailsAsUnreachable) {
    FirebaseService::setFunctions(nullptr);
    EXPECT_EQ(runTask(FirebaseService::clearBillsEverywhere()), std::nullopt);
    EXPECT_TRUE(log.contains("clearBillsEverywhere failed: unavailable"));
    EXPECT_THROW(runTask(FirebaseService::generateWindowsPairingCode("")), cloud::Error);
}

}  // namespace
