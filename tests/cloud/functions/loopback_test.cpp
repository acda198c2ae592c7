// The sign-in paths, functions and files against zerbano-cloud's own server on loopback,
// reached over the network as a device would.
#include "cloud/auth/server_docs.h"
#include "cloud/client/firestore.h"
#include "cloud/client/network/network_transport.h"
#include "cloud/client/services/auth_client.h"
#include "cloud/client/services/functions_client.h"
#include "cloud/client/services/network_sign_in.h"
#include "core/security/pin_hash.h"
#include "core/utils/async.h"
#include "support/services_on_loopback.h"
#include "support/test_support.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using testing_support::waitUntil;

using NetDevice = testing_support::NetworkDevice;

// Runs the cloud's server on a loopback port and hands out devices that connect to it, each with
// its own sign-in file. Tests act through a device and can look straight into the engine's storage
// to see what really arrived.
class LoopbackCloud : public ::testing::Test {
protected:
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.port()); }

    // Returns once the link is up, so a test can use the device at once. The name picks the folder
    // of the sign-in file, which is how a later device can start from an earlier one's sign-in.
    NetDevice device(const QString &name) {
        NetDevice d(server.port(), dir.filePath(name + "/auth.json"));
        EXPECT_TRUE(waitUntil([&] { return d.link->isOnline(); }));
        return d;
    }

    // Declared before the services because they are built with it. Members are destroyed in
    // reverse, so the folder also outlives the server using it.
    QTemporaryDir dir;
    // The last argument pairs phone numbers with the codes that sign them in, which lets the tests
    // do without a real message.
    testing_support::ServicesOnLoopback services{dir, std::nullopt, "+919876543210=111111,+919000000001=333333"};
    std::shared_ptr<cloud::engine::Engine> &engine = services.engine;
    cloud::server::CloudServer &server = services.server;
};

// Follows one restaurant over two devices: the owner signs in by phone and writes, then a desktop
// trades a pairing code for a custom token and must see the same restaurant under the same uid.
TEST_F(LoopbackCloud, OwnerSignsInWritesDocumentsAndPairsADesktop) {
    NetDevice phone = device("phone");
    const auto owner = phone.signInByPhone("+919876543210", "111111");
    auto write = phone.db.doc("restaurants/" + owner.uid).set({{"restaurantName", "Spice Hut"}, {"country", "IN"}});
    EXPECT_NO_THROW(testing_support::runTask(std::move(write)));
    auto order = phone.db.doc("restaurants/" + owner.uid + "/waiter_orders/WO-1")
                     .set({{"id", "WO-1"}, {"status", "placed"}, {"items", QVariantList{}}}, cloud::SetOptions::merge());
    testing_support::runTask(std::move(order));
    // The write above carries no orderNumber; the server adds it. The stored document is polled
    // because the number need not be there when the write returns.
    EXPECT_TRUE(waitUntil([&] {
        auto doc = engine->withStorage(
            [&](const auto &s) { return s.get("restaurants/" + owner.uid + "/waiter_orders/WO-1"); });
        return doc && doc->data.value("orderNumber") == QVariant("0001");
    })) << "the server numbers a first round written over the network";

    const auto generated =
        testing_support::runTask(phone.functions->call("generateWindowsPairingCode", {{"businessId", ""}}, 25'000));
    NetDevice desktop = device("desktop");
    // The desktop has no sign-in yet, so it posts to the endpoint and reads the status and body
    // itself. The token in the answer is what signs it in.
    const auto paired = testing_support::runTask(
        desktop.functions->post("pairWindowsDevice", {{"code", generated.value("code").toString()}}, 20'000));
    ASSERT_EQ(paired.status, 200);
    EXPECT_EQ(paired.body->value("name").toString(), "Spice Hut");
    const auto user =
        testing_support::runTask(desktop.auth->signInWithCustomToken(paired.body->value("token").toString()));
    EXPECT_EQ(user.uid, owner.uid);
    // The condition is never true, so this simply runs the event loop for 50 ms, giving the link
    // time to take up the new sign-in before the read.
    waitUntil([&] { return false; }, 50);
    auto read = desktop.db.doc("restaurants/" + owner.uid).get(cloud::Source::Server);
    EXPECT_EQ(testing_support::runTask(std::move(read)).get("restaurantName").toString(), "Spice Hut");
}

TEST_F(LoopbackCloud, StaffSignInByPinAndByPhoneCode) {
    // The staff entry is placed straight into storage because no owner signs in here. The mobile
    // is stored without a country code, yet the tablet's sign-in with the full number is later
    // matched to it.
    cloud::server_docs::commit(*engine, {cloud::server_docs::setWrite("restaurants/own1/staff/staff-1",
                                                                      {{"id", "staff-1"},
                                                                       {"name", "Ali"},
                                                                       {"mobile", "9000000001"},
                                                                       {"pinHash", PinHash::hashLegacy("4321")},
                                                                       {"role", "cashier"}})});
    NetDevice desktop = device("desktop");
    const auto answer = testing_support::runTask(
        desktop.functions->post("staffLogin", {{"mobile", "9000000001"}, {"pin", "4321"}}, 15'000));
    ASSERT_EQ(answer.status, 200);
    testing_support::runTask(desktop.auth->signInWithCustomToken(answer.body->value("token").toString()));
    EXPECT_EQ(testing_support::runTask(desktop.auth->getIdTokenClaims()).value("role").toString(), "cashier");
    waitUntil([&] { return false; }, 50);
    auto write = desktop.db.doc("restaurants/own1/bills/b1")
                     .set({{"billNumber", "ZB0001"}, {"items", QVariantList{}}, {"total", 10}});
    EXPECT_NO_THROW(testing_support::runTask(std::move(write))) << "staff reach their restaurant";

    NetDevice tablet = device("tablet");
    tablet.signInByPhone("+919000000001", "333333");
    const auto claimed = testing_support::runTask(tablet.functions->call("claimStaffAccess"));
    EXPECT_EQ(claimed.value("isStaff"), QVariant(true));
    // Asked for with true this time: the token from the phone sign-in was issued before
    // claimStaffAccess, so the restaurant shows up only in a renewed one.
    EXPECT_EQ(testing_support::runTask(tablet.auth->getIdTokenClaims(true)).value("restaurantUid").toString(), "own1");
}

TEST_F(LoopbackCloud, StoredFilesDownloadWithoutSignIn) {
    NetDevice till = device("till");
    const auto owner = till.signInByPhone("+919876543210", "111111");
    // The length is given explicitly and covers the eight bytes of the PNG signature. The text
    // after it makes the content recognisable when it is compared after the download.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + "logo bytes";
    const auto stored = testing_support::runTask(
        till.files->upload("restaurants/" + owner.uid + "/branding/logo.png", png, "image/png"));
    EXPECT_TRUE(stored.downloadUrl.startsWith(base() + "/storage/o/")) << stored.downloadUrl.toStdString();

    // A bare network manager that knows nothing of the till's sign-in, so the download link has to
    // be enough by itself.
    QNetworkAccessManager plain;
    auto fetch = [&](const QString &url) -> std::pair<int, QByteArray> {
        std::unique_ptr<QNetworkReply> reply(plain.get(QNetworkRequest(QUrl(url))));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    };
    const auto [status, bytes] = fetch(stored.downloadUrl);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(bytes, png);
    // One extra character at the front of the token makes the file answer as not found, so the
    // link works only with its exact token.
    EXPECT_EQ(fetch(QString(stored.downloadUrl).replace("token=", "token=x")).first, 404);
}

// Writes the server refuses: each fails its task with the server's error, and the local
// view drops what it showed ahead of the server.
TEST_F(LoopbackCloud, ARefusedWriteFailsAndIsRolledBack) {
    NetDevice till = device("till");
    till.signInByPhone("+919876543210", "111111");
    NetDevice signedOut = device("signed-out");
    struct Case {
        NetDevice *device;
        QString path;
        cloud::ErrorCode code;
    };
    // One device has no sign-in at all and the other is signed in but writes to a restaurant that
    // is not its own. The two must fail with different codes.
    for (const Case &c : {Case{&signedOut, "restaurants/own1/bills/b1", cloud::ErrorCode::Unauthenticated},
                          Case{&till, "restaurants/someone-else/bills/b1", cloud::ErrorCode::PermissionDenied}}) {
        SCOPED_TRACE(c.path.toStdString());
        // What the device itself shows of the document (its own listeners may not read it).
        const auto shown = [&]() -> bool {
            // A cache read throws when the document is not held there, so both an exception and a
            // snapshot that does not exist count as not shown.
            try {
                return testing_support::runTask(c.device->db.doc(c.path).get(cloud::Source::Cache)).exists();
            } catch (const cloud::Error &) {
                return false;  // not in the cache at all
            }
        };
        std::optional<cloud::ErrorCode> failed;
        bool finished = false;
        // The coroutine captures nothing and is handed what it needs: the document by value, the
        // two results by reference. Those results live in the loop body, which waits for finished
        // before it goes on.
        auto write = [](cloud::DocumentReference doc, std::optional<cloud::ErrorCode> &failed,
                        bool &finished) -> QCoro::Task<void> {
            try {
                auto writing = doc.set({{"total", 10}});
                co_await writing;
            } catch (const cloud::Error &e) {
                failed = e.code();
            }
            // Set on success as well, so a write that was wrongly accepted fails the comparison of
            // codes and not the wait.
            finished = true;
        };
        // Started without waiting for it, so that the cache can be inspected while the server's
        // answer is still to come.
        async::fireAndForget(write(c.device->db.doc(c.path), failed, finished), "test");
        EXPECT_TRUE(shown()) << "the write is shown at once";
        EXPECT_TRUE(waitUntil([&] { return finished; }, 8000)) << "the write never completed";
        EXPECT_EQ(failed, c.code);
        EXPECT_FALSE(shown()) << "the refused write is rolled back";
        // Looks in the engine's own storage, because a clean local view would not prove that the
        // server kept nothing.
        EXPECT_FALSE(engine->withStorage([&](const auto &s) { return s.get(c.path); })) << "nothing reached the server";
    }
}

TEST_F(LoopbackCloud, AnUnreachableCloudIsReportedAsNoNetwork) {
    // Listening and closing again yields a port that was free a moment ago, so a connection to it
    // is refused at once and does not hang.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();
    auto web = std::make_shared<cloud::HttpWebLink>(url);
    try {
        testing_support::runTask(web->send(cloud::web::Request::postJson("/functions/staffLogin", {}), 5000));
        FAIL();
    } catch (const cloud::Error &e) {
        EXPECT_EQ(e.code(), cloud::ErrorCode::Unavailable);
    }
    auto auth = cloud::AuthClient::create(web, dir.filePath("offline/auth.json"));
    QString failure;
    // Just the failure callback is filled in. The phone sign-in reports errors through it as text
    // codes, whereas the direct send above throws a cloud::Error.
    auth->verifyPhoneNumber("+919876543210", 120'000, std::nullopt,
                            {{}, {}, [&](const QString &code, const QString &) { failure = code; }, {}});
    EXPECT_TRUE(waitUntil([&] { return !failure.isEmpty(); }));
    EXPECT_EQ(failure, "network-request-failed");
}

}  // namespace

namespace {

// A printer order paid on zerbano-cloud's own stand-in page, in a browser on the same machine.
TEST_F(LoopbackCloud, APrinterOrderIsPaidOnTheServersOwnPage) {
    // Two of these at 1499.5 make 2999, which the payment page must show as ₹2,999.00. The half in
    // the price reveals any rounding done before the multiplication.
    cloud::server_docs::commit(*engine, {cloud::server_docs::setWrite(
                                            "_system/shop/products/p1",
                                            {{"id", "p1"}, {"name", "RP3160"}, {"price", 1499.5}, {"active", true}})});
    NetDevice phone = device("phone");
    phone.signInByPhone("+919876543210", "111111");
    const QVariantMap placed = testing_support::runTask(phone.functions->call(
        "createPrinterOrder", {{"productId", "p1"}, {"qty", 2}, {"deliveryAddress", "12 MG Road"}}, 25'000));
    const QString link = placed.value("paymentUrl").toString();
    EXPECT_EQ(link, base() + "/pay/" + placed.value("orderId").toString());

    QNetworkAccessManager browser;
    // Opens the payment link without any sign-in. GET shows the page and an empty POST to the same
    // link pays, so the order id in the path is what ties the payment to the order.
    auto send = [&](const QByteArray &verb) -> std::pair<int, QString> {
        QNetworkRequest request{QUrl(link)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        std::unique_ptr<QNetworkReply> reply(verb == "POST" ? browser.post(request, QByteArray())
                                                            : browser.get(request));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), QString::fromUtf8(reply->readAll())};
    };
    const auto [shown, page] = send("GET");
    EXPECT_EQ(shown, 200);
    EXPECT_TRUE(page.contains("₹2,999.00")) << page.toStdString();
    EXPECT_EQ(send("POST").first, 200);
    // The status is read back through the phone's own call, which shows that the payment made in
    // the browser reached the buyer's order.
    const auto orders =
        testing_support::runTask(phone.functions->call("myPrinterOrders", {}, 25'000)).value("orders").toList();
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders[0].toMap().value("status").toString(), "paid");
}

}  // namespace

namespace {

// A till that starts again with its sign-in kept has no token until the refresh answers. Its
// first reads went out before that, on a link the server took as signed out, and were refused;
// the listeners of that moment ended for good.

// The server's sign-in over HTTP, holding the answer to a token refresh until told, as a loaded
// machine answers it late.
class LateRefreshLink final : public cloud::WebLink {
public:
    explicit LateRefreshLink(QUrl base) : web_(std::make_shared<cloud::HttpWebLink>(std::move(base))) {}
    QCoro::Task<cloud::web::Response> send(cloud::web::Request request, qint64 timeoutMs) override {
        // Noted before the request is moved into the inner link, since its path can't be relied on
        // afterwards.
        const bool refresh = request.path == QLatin1String("/auth/refresh");
        auto sending = web_->send(std::move(request), timeoutMs);
        cloud::web::Response response = co_await sending;
        if (refresh) {
            // By now the server has answered, and the answer alone is held back. The count lets a
            // test wait until a refresh has got this far before it checks what the device does
            // without a token.
            ++held;
            co_await release.wait();
        }
        co_return response;
    }
    int held = 0;
    testing_support::Gate release;

private:
    std::shared_ptr<cloud::HttpWebLink> web_;
};

// Whether the write went through (not before the new token reaches the link).
QCoro::Task<bool> written(cloud::Firestore db, QString path, QVariantMap data) {
    // Turns a refusal into false, so that a caller can simply try again until the write is
    // accepted.
    try {
        auto writing = db.doc(path).set(std::move(data));
        co_await writing;
        co_return true;
    } catch (const cloud::Error &) {
        co_return false;
    }
}

// The outcome of a read that runs in the background. While both fields are empty it is still
// waiting, which is exactly what the restart tests need to observe.
struct Read {
    std::optional<QVariantMap> data;
    std::optional<cloud::Error> error;
    bool done() const { return data || error; }
};

// Begins a server read and returns without waiting for it. The result is shared between the caller
// and the coroutine, so it stays alive whichever ends first. The lambda takes parameters and
// captures nothing because the lambda object is gone after this statement, while its coroutine may
// still be suspended.
std::shared_ptr<Read> startRead(cloud::Firestore db, QString path) {
    auto read = std::make_shared<Read>();
    [](cloud::Firestore db, QString path, std::shared_ptr<Read> out) -> QCoro::Task<> {
        try {
            auto getting = db.doc(path).get(cloud::Source::Server);
            out->data = (co_await getting).data();
        } catch (const cloud::Error &e) {
            out->error = e;
        }
    }(std::move(db), std::move(path), read);
    return read;
}

// A loopback relay in front of the server that can go away and come back on the same port, as
// the restaurant's cloud does when its machine or network is down: while away it takes no
// connection and ends the ones it carried.
class Relay : public QObject {
public:
    // Listens on a free port chosen by the system and keeps it for its whole life, even while
    // down. A device can therefore come back to the same address.
    explicit Relay(quint16 target) : target_(target) {
        listener_.listen(QHostAddress::LocalHost);
        QObject::connect(&listener_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *in = listener_.nextPendingConnection()) carry(in);
        });
    }
    quint16 port() const { return listener_.serverPort(); }
    void setUp(bool up) {
        up_ = up;
        if (up) return;
        // The sockets delete themselves after disconnecting, so the list holds guarded pointers
        // and skips those already gone.
        for (const QPointer<QTcpSocket> &in : carried_)
            if (in) in->abort();
        carried_.clear();
    }

private:
    void carry(QTcpSocket *in) {
        QObject::connect(in, &QTcpSocket::disconnected, in, &QObject::deleteLater);
        // The listener keeps accepting while the relay is down, so each new connection is dropped
        // here at once.
        if (!up_) {
            in->abort();
            return;
        }
        // A child of the incoming socket, so both halves of a connection are deleted together.
        auto *out = new QTcpSocket(in);
        // Bytes that arrive before the outgoing side is connected stay in the incoming socket's
        // buffer. The connected signal runs this again and sends them, so the start of a request
        // is not lost.
        const auto pass = [in, out] {
            if (out->state() == QAbstractSocket::ConnectedState) out->write(in->readAll());
        };
        QObject::connect(out, &QTcpSocket::connected, in, pass);
        QObject::connect(in, &QTcpSocket::readyRead, out, pass);
        QObject::connect(out, &QTcpSocket::readyRead, in, [in, out] { in->write(out->readAll()); });
        // This and the next connection pass a closing on in either direction. Without them a
        // device would go on waiting on a link whose far end has gone.
        QObject::connect(out, &QTcpSocket::disconnected, in, [in] { in->disconnectFromHost(); });
        QObject::connect(in, &QTcpSocket::disconnected, out, [out] { out->abort(); });
        out->connectToHost(QHostAddress::LocalHost, target_);
        carried_.push_back(in);
    }

    QTcpServer listener_;
    quint16 target_;
    bool up_ = true;
    QList<QPointer<QTcpSocket>> carried_;
};

// A device as the application starts it again on the server at `port`: its sign-in kept in
// `folder` and reached over `web` (plain HTTP when none), its link following it, and its cache
// and queue on disk in `folder`/cloud when `cacheOnDisk`.
struct KeptDevice {
    // The order matters: the kept sign-in is loaded first, the link is tied to it, the database is
    // connected to the link, and only then does the link start. Started sooner, it could greet the
    // server before it knew of the sign-in.
    KeptDevice(const QString &folder, quint16 port, bool cacheOnDisk, std::shared_ptr<cloud::WebLink> web = nullptr) {
        if (!web) web = std::make_shared<cloud::HttpWebLink>(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
        auth = cloud::AuthClient::create(std::move(web), folder + "/auth.json");
        cloud::NetworkOptions options;
        options.url = QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port));
        link = std::make_shared<cloud::NetworkTransport>(options);
        cloud::followSignIn(*auth, link);
        db = cloud::Firestore::connect(link, cacheOnDisk ? folder + "/cloud" : QString());
        link->start();
    }
    ~KeptDevice() { link->stop(); }
    std::shared_ptr<cloud::AuthClient> auth;
    std::shared_ptr<cloud::NetworkTransport> link;
    // A placeholder that lets the member exist until the constructor replaces it with the
    // connected database.
    cloud::Firestore db = cloud::Firestore::notStarted("unused");
};

// Adds a till that stops and starts again on the same folder. The first run uses the ordinary
// device, and the second uses a web link that holds back the token refresh until the test releases
// it.
class RestartedTill : public LoopbackCloud {
protected:
    // The owner signs the till in and writes the restaurant; the till then stops.
    QString ownerSignsInOnTheTill() {
        NetDevice till = device("till");
        const QString uid = till.signInByPhone("+919876543210", "111111").uid;
        const QVariantMap restaurant{{QStringLiteral("restaurantName"), QStringLiteral("Spice Route")}};
        // Tried again until it is accepted, because the first attempts can go out before the link
        // carries the new token.
        EXPECT_TRUE(waitUntil([&] { return testing_support::runTask(written(till.db, "restaurants/" + uid, restaurant)); }));
        till.link->stop();
        return uid;
    }

    // The till as the application starts it again: its kept sign-in, its link following it.
    void startAgain() { startAgainAt(server.port()); }
    void startAgainAt(quint16 port) {
        // Kept in the fixture as well as given to the till, so that a test can see the held
        // refresh and release it.
        web = std::make_shared<LateRefreshLink>(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
        till.emplace(dir.filePath("till"), port, false, web);
    }
    // Opens the gate before the till goes, so that a test which never released the refresh does
    // not leave a coroutine waiting on it during teardown.
    ~RestartedTill() override {
        if (web) web->release.release();
        till.reset();
    }

    std::shared_ptr<LateRefreshLink> web;
    std::optional<KeptDevice> till;
};

TEST_F(RestartedTill, ItsFirstReadsWaitForTheRefreshedTokenInsteadOfBeingRefused) {
    const QString uid = ownerSignsInOnTheTill();
    ASSERT_FALSE(uid.isEmpty());
    startAgain();
    ASSERT_TRUE(till->auth->currentUser().has_value()) << "the sign-in is kept on the till";
    const auto read = startRead(till->db, "restaurants/" + uid);
    // Goes on as soon as the refresh is held, or as soon as the read ends too early, so a failure
    // shows in the checks below and not as a long wait.
    ASSERT_TRUE(waitUntil([&] { return web->held == 1 || read->done(); }));
    waitUntil([] { return false; }, 300);  // the link's attempt would have been welcomed by now
    EXPECT_FALSE(read->done()) << (read->error ? read->error->toString().toStdString() : "answered");
    EXPECT_FALSE(till->link->isOnline()) << "no hello before the token";

    // Lets the refresh answer through. The token then reaches the link, the link comes up, and the
    // same read that was waiting completes without being asked again.
    web->release.release();
    ASSERT_TRUE(waitUntil([&] { return read->done(); }));
    ASSERT_FALSE(read->error.has_value()) << read->error->toString().toStdString();
    EXPECT_EQ(read->data->value("restaurantName"), QVariant("Spice Route"));
}

TEST_F(RestartedTill, ARefreshThatNeverAnswersHoldsTheHelloOnlyForTheTokenWait) {
    ASSERT_FALSE(ownerSignsInOnTheTill().isEmpty());
    startAgain();
    // The gate is never opened in this test, so the link can come up only by giving up on the
    // token. The extra 3000 ms leave room for connecting after that wait.
    EXPECT_TRUE(waitUntil([&] { return till->link->isOnline(); }, cloud::NetworkOptions().tokenWaitMs + 3000))
        << "signed out, the link still comes up after the wait";
}

TEST_F(RestartedTill, WithTheCloudUnreachableItsFirstReadsFailAsOfflineAtOnce) {
    ASSERT_FALSE(ownerSignsInOnTheTill().isEmpty());
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 port = closed.serverPort();
    closed.close();
    startAgainAt(port);
    QElapsedTimer waited;
    waited.start();
    // The path does not matter, since the read cannot reach a server.
    const auto read = startRead(till->db, QStringLiteral("restaurants/u1"));
    ASSERT_TRUE(waitUntil([&] { return read->done(); }));
    ASSERT_TRUE(read->error.has_value());
    EXPECT_EQ(read->error->code(), cloud::ErrorCode::Unavailable);
    // A refused connection must end the read sooner than the token wait would. Failing only after
    // that wait would give the same error code, so the time has to be checked too.
    EXPECT_LT(waited.elapsed(), cloud::NetworkOptions().tokenWaitMs) << "no wait for a token that cannot come";
}

TEST_F(RestartedTill, ARoundQueuedWhileTheCloudIsAwayOutlivesARestartAndLandsOnceWhenItReturns) {
    const QString uid = ownerSignsInOnTheTill();
    ASSERT_FALSE(uid.isEmpty());
    // The tablet uses the relay's port for its sign-in and its link alike, so taking the relay
    // down cuts off both.
    Relay relay(server.port());
    relay.setUp(false);
    const QString folder = dir.filePath("till");
    ASSERT_TRUE(QDir().mkpath(folder + "/cloud"));
    const QString round = QStringLiteral("restaurants/%1/waiter_orders/WO-1").arg(uid);
    {
        KeptDevice tablet(folder, relay.port(), true);
        // The task is kept but not awaited, because it cannot finish while the cloud is away. The
        // increment is what reveals a repeat: a round applied twice would leave rounds at 2, while
        // the plain fields would look the same.
        auto sending = tablet.db.doc(round).set(
            {{QStringLiteral("status"), QStringLiteral("placed")},
             {QStringLiteral("items"), QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("Dal")}}}},
             {QStringLiteral("rounds"), cloud::FieldValue::increment(1)}},
            cloud::SetOptions::merge());
        waitUntil([] { return false; }, 300);
        ASSERT_EQ(tablet.db.unsentWriteCount(), 1);
    }  // killed with the round queued

    // The server's workers write the store meanwhile: read it under the engine's lock.
    const auto stored = [&] { return engine->withStorage([&](const auto &s) { return s.get(round); }); };
    // The same folder as before, so the kept sign-in and the queue on disk are picked up by a new
    // device. The first tablet is destroyed by then, and the two never share the files.
    KeptDevice tablet(folder, relay.port(), true);
    waitUntil([] { return false; }, 1'000);  // started while the cloud is still away
    EXPECT_EQ(tablet.db.unsentWriteCount(), 1);
    EXPECT_FALSE(stored());
    relay.setUp(true);
    ASSERT_TRUE(waitUntil([&] { return stored().has_value(); }, 20'000)) << "the kept round never reached the cloud";
    // The store holds the round before the tablet has heard so, which is why the queue gets a
    // little longer to empty.
    waitUntil([&] { return tablet.db.unsentWriteCount() == 0; }, 5'000);
    EXPECT_EQ(tablet.db.unsentWriteCount(), 0);
    // Read after the queue has emptied, so that a second sending of the round would already be
    // counted.
    EXPECT_EQ(stored()->data.value(QStringLiteral("rounds")).toLongLong(), 1) << "once";
}

}  // namespace
