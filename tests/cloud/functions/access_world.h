/*
 * Builds a complete restaurant cloud for parameterized tests and hands out signed-in devices that
 * talk to it. The fixture's constructor opens the storage, puts the access rule, read view and
 * staff standing on the engine, creates the services and, for the network variants, starts a
 * server in front of them. A test then mints a token, turns it into a client and compares what
 * that client may do with what the server itself reads and writes. Both routes share the same
 * engine and the same service handler, so one test body can check them alike.
 */
#pragma once

// A restaurant's cloud with the server's access as zerbano-cloud sets it up (rules, the read
// view, staff standing for documents, functions and files), on SQLite or PostgreSQL, reached
// in-process or over the network as a device reaches it.

#include "cloud/auth/server_docs.h"
#include "cloud/client/firestore.h"
#include "cloud/client/in_process_transport.h"
#include "cloud/client/network/network_transport.h"
#include "cloud/client/services/functions_client.h"
#include "cloud/client/services/web_link.h"
#include "cloud/engine/access_rules.h"
#include "cloud/engine/order_access.h"
#include "cloud/engine/staff_standing.h"
#include "cloud/functions/cloud_services.h"
#include "cloud/server/cloud_server.h"
#include "cloud/server/server_fixture.h"
#include "cloud/server_own_docs.h"
#include "support/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace access_testing {

using server_testing::Backend;
using server_testing::waitUntil;

// One combination of storage and route that a test runs under. The constructor, SetUp and client()
// each read it through GetParam().
struct Way {
    Backend backend;
    bool wire;  // over the network, else in-process
};

// Gives readable test names, for example PostgresOverTheWire for the Postgres backend with wire
// set. Test names may hold letters and digits here, so the parts are joined without separators.
inline std::string wayName(const ::testing::TestParamInfo<Way> &info) {
    return std::string(info.param.backend == Backend::Sqlite ? "Sqlite" : "Postgres") +
           (info.param.wire ? "OverTheWire" : "InProcess");
}

inline const Way kWays[] = {{Backend::Sqlite, false}, {Backend::Sqlite, true}, {Backend::Postgres, false},
                            {Backend::Postgres, true}};

// Completes at once without delivering anything, so the services can be built without an SMS
// program.
class NoSms final : public cloud::auth::SmsSender {
public:
    QCoro::Task<void> send(QString, QString) override { co_return; }
};

// The identity tokens of the sign-in service, for the devices' connections.
class ServiceTokens final : public cloud::server::TokenVerifier {
public:
    // Keeps a reference, so the services must outlive the server that holds this verifier. The
    // fixture's member order sees to that.
    explicit ServiceTokens(cloud::functions::CloudServices &services) : services_(services) {}
    cloud::Caller verify(const QString &token) const override { return services_.auth().tokens().verifyIdToken(token); }

private:
    cloud::functions::CloudServices &services_;
};

// One signed-in device: its documents, functions and plain HTTP requests.
struct Client {
    QString token;
    std::shared_ptr<cloud::Transport> link;
    std::shared_ptr<cloud::WebLink> web;
    std::shared_ptr<cloud::FunctionsClient> functions;
    // A placeholder that lets a Client exist before it is connected; client() replaces it.
    cloud::Firestore db = cloud::Firestore::notStarted("unused");

    QVariantMap call(const QString &name, const QVariantMap &data) {
        return testing_support::runTask(functions->call(name, data, 20'000));
    }
    // The code of the error `name` fails with; "" when it answers.
    QString callRefusal(const QString &name, const QVariantMap &data) {
        // Catches cloud::Error alone; another kind of exception passes through and fails the test
        // instead of looking like a refusal.
        try {
            call(name, data);
        } catch (const cloud::Error &e) {
            return cloud::errorCodeName(e.code());
        }
        return {};
    }
    cloud::web::Response send(cloud::web::Request request) {
        // The request is taken by value, so the header goes on this copy and the caller's own
        // request stays as it was.
        request.headers.insert("authorization", "Bearer " + token.toUtf8());
        return testing_support::runTask(web->send(std::move(request), 20'000));
    }
};

class AccessWorld : public ::testing::TestWithParam<Way> {
protected:
    // What one restaurant's files may take here.
    static constexpr qint64 kQuotaBytes = 12 * 1024 * 1024;

    AccessWorld() {
        // Leaves engine, services and server null when no PostgreSQL address is set. A constructor
        // cannot skip a test, so SetUp raises the requirement before the body could touch those
        // null members.
        if (GetParam().backend == Backend::Postgres && !server_testing::postgresUrl()) return;
        std::unique_ptr<cloud::engine::Storage> storage;
        if (GetParam().backend == Backend::Sqlite) {
            storage = std::make_unique<cloud::engine::SqliteStorage>(dir.filePath("engine.sqlite"));
        } else {
            schema = std::make_unique<server_testing::PostgresSchema>();
            storage = std::make_unique<cloud::engine::PostgresStorage>(schema->address());
        }
        engine = std::make_shared<cloud::engine::Engine>(std::move(storage));
        // The clock is read from nowMs at each call, so a test moves the standing's time by
        // changing that field. It is separate from the clock that token expiry depends on.
        standing = std::make_shared<cloud::engine::StaffStanding>(engine->storage(), [this] { return nowMs; });
        // The same standing object goes into the access rule here and to the engine below, so both
        // work from one state.
        engine->setAccessRule(cloud::engine::withStaffStanding(cloud::engine::restaurantAccessRule(), standing));
        engine->setReadView(cloud::engine::restaurantReadView(engine->storage()));
        engine->setStaffStanding(standing);
        cloud::functions::ServicesSettings settings;
        settings.storageFolder = dir.filePath("files");
        settings.publicBaseUrl = "http://127.0.0.1:9";
        settings.storageQuotaBytes = kQuotaBytes;
        services = std::make_unique<cloud::functions::CloudServices>(*engine, QByteArray(40, 'k'), settings,
                                                                      std::make_shared<NoSms>());
        // In-process variants stop here with server left null, and client() must therefore look at
        // wire before asking for a port.
        if (!GetParam().wire) return;
        server = std::make_unique<cloud::server::CloudServer>(engine, std::make_shared<ServiceTokens>(*services));
        const cloud::web::Handler handler = services->handler();
        // Two prefixes times four methods gives eight routes, all to one handler and all added
        // before the server starts. A further method or prefix used by a test needs adding here,
        // though the in-process link would reach the handler without it.
        for (const QString &prefix : {QStringLiteral("/functions/"), QStringLiteral("/storage/")})
            for (auto method : {QHttpServerRequest::Method::Get, QHttpServerRequest::Method::Post,
                                QHttpServerRequest::Method::Put, QHttpServerRequest::Method::Delete})
                server->addHttpRoute(method, prefix, handler);
        server->start();
    }
    void SetUp() override {
        if (GetParam().backend == Backend::Postgres) REQUIRE_POSTGRES();
    }

    // Mints the token directly, with no sign-in and no account created, so the claims are exactly
    // those passed in.
    QString token(const QString &uid, const QVariantMap &claims = {}) const {
        return services->auth().tokens().mintIdToken(uid, claims);
    }
    QString staffToken(const QString &staffId, const QString &role, const QString &restaurant = "r1") const {
        // The uid differs from the staff id: staffToken("s1", "waiter") signs in as p-s1 with
        // staffId s1 in restaurant r1.
        return token("p-" + staffId, {{"restaurantUid", restaurant}, {"staffId", staffId}, {"role", role}});
    }

    Client client(const QString &idToken) {
        Client c;
        c.token = idToken;
        if (GetParam().wire) {
            cloud::NetworkOptions options;
            options.url = QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server->port()));
            // Held under its concrete type because start() and isOnline() are called on it below,
            // while Client stores the base type.
            auto link = std::make_shared<cloud::NetworkTransport>(options, idToken);
            c.link = link;
            c.web = std::make_shared<cloud::HttpWebLink>(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server->port())));
            c.functions = std::make_shared<cloud::FunctionsClient>(link, c.web);
            c.db = cloud::Firestore::connect(link);
            link->start();
            // A device that stays offline is recorded as a failure, but the client is still
            // returned and the test goes on.
            EXPECT_TRUE(waitUntil([&] { return link->isOnline(); })) << "the device never came online";
        } else {
            // The token is verified here, once, and the resulting caller is given to the link, so
            // a bad token throws out of client(). Over the network the server's verifier does that
            // work instead.
            c.link = std::make_shared<cloud::InProcessTransport>(engine, services->auth().tokens().verifyIdToken(idToken));
            c.web = std::make_shared<cloud::InProcessWebLink>(services->handler());
            c.functions = std::make_shared<cloud::FunctionsClient>(c.link, c.web);
            c.db = cloud::Firestore::connect(c.link);
        }
        return c;
    }

    // Written as the server writes (no access rules).
    void put(const QString &path, const QVariantMap &data) { cloud_testing::putByServer(*engine, path, data); }
    std::optional<QVariantMap> stored(const QString &path) { return cloud_testing::storedByServer(*engine, path); }

    // Members are destroyed in reverse order: the server goes first, then the services it refers
    // to, then the engine, and last the schema and folder that hold the engine's data. Reordering
    // them would break this.
    QTemporaryDir dir;
    std::unique_ptr<server_testing::PostgresSchema> schema;
    qint64 nowMs = 1'000'000;
    std::shared_ptr<cloud::engine::Engine> engine;
    std::shared_ptr<cloud::engine::StaffStanding> standing;
    std::unique_ptr<cloud::functions::CloudServices> services;
    std::unique_ptr<cloud::server::CloudServer> server;
};

// The error code of a write's refusal ("" when it is stored).
inline QString refusalOf(QCoro::Task<void> write) {
    // The write is moved in and run to its end, so an empty answer means it completed, not merely
    // that it was queued.
    try {
        testing_support::runTask(std::move(write));
    } catch (const cloud::Error &e) {
        return cloud::errorCodeName(e.code());
    }
    return {};
}

}  // namespace access_testing
