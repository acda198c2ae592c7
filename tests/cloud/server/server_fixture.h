#pragma once

#include "cloud/client/firestore.h"
#include "cloud/client/network/network_transport.h"
#include "cloud/cloud_fixture.h"
#include "cloud/engine/engine.h"
#include "cloud/engine/postgres_storage.h"
#include "cloud/engine/sqlite_storage.h"
#include "cloud/server/cloud_server.h"
#include "core/utils/ids.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace server_testing {

// Tokens the tests hand out: each names the caller it was issued for. Issued on the test's thread
// while the server's I/O threads verify others.
class TestTokens final : public cloud::server::TokenVerifier {
public:
    QString issue(const QString &uid, const QVariantMap &claims = {}) {
        QMutexLocker hold(&mutex_);
        const QString token = QStringLiteral("token-%1-%2").arg(uid).arg(next_++);
        callers_.insert(token, cloud::Caller{uid, claims, false});
        return token;
    }
    cloud::Caller verify(const QString &token) const override {
        QMutexLocker hold(&mutex_);
        auto it = callers_.constFind(token);
        if (it == callers_.constEnd())
            throw cloud::Error(cloud::ErrorCode::Unauthenticated, QStringLiteral("unknown token"));
        return *it;
    }

private:
    mutable QMutex mutex_;
    QHash<QString, cloud::Caller> callers_;
    int next_ = 1;
};

// Runs the event loop until `done` holds or `ms` have passed; true when it holds.
using testing_support::waitUntil;

// The test PostgreSQL server that scripts/test starts (nullopt without one).
inline std::optional<QString> postgresUrl() {
    const QByteArray url = qgetenv("ZERBANO_TEST_POSTGRES");
    if (url.isEmpty()) return std::nullopt;
    return QString::fromUtf8(url);
}

#define REQUIRE_POSTGRES()                                                                            \
    if (!server_testing::postgresUrl())                                                               \
    GTEST_SKIP() << "ZERBANO_TEST_POSTGRES is not set: no PostgreSQL server to run on (scripts/test " \
                    "starts one)"

// A schema of its own on the test server (or the server at `url`), dropped at the end.
class PostgresSchema {
public:
    explicit PostgresSchema(QString url = {})
        : url_(std::move(url)), name_(QStringLiteral("t_") + ids::newUuid().remove(QLatin1Char('-'))) {}
    ~PostgresSchema() {
        if (url_.isEmpty() && !postgresUrl()) return;
        const QString conn = QStringLiteral("drop-") + name_;
        {
            const auto a = address();
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn);
            db.setHostName(a.host);
            db.setPort(a.port);
            db.setDatabaseName(a.database);
            db.setUserName(a.user);
            if (db.open()) {
                QSqlQuery q(db);
                q.exec(QStringLiteral("SET client_min_messages TO warning"));
                q.exec(QStringLiteral("DROP SCHEMA IF EXISTS \"%1\" CASCADE").arg(name_));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(conn);
    }
    cloud::engine::PostgresAddress address() const {
        auto a = cloud::engine::PostgresAddress::parse(url_.isEmpty() ? *postgresUrl() : url_);
        a.schema = name_;
        return a;
    }

private:
    QString url_;
    QString name_;
};

// A connection of the test's own to the store an engine uses: the SQLite file, or the schema
// when one is given. Its connection goes with it.
class StoreConnection {
public:
    StoreConnection(const QString &sqliteFile, const PostgresSchema *schema)
        : name_(QStringLiteral("store-side-") + ids::newUuid()) {
        QSqlDatabase db;
        if (!schema) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
            db.setDatabaseName(sqliteFile);
        } else {
            const auto a = schema->address();
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
            db.setHostName(a.host);
            db.setPort(a.port);
            db.setDatabaseName(a.database);
            db.setUserName(a.user);
        }
        EXPECT_TRUE(db.open()) << qPrintable(db.lastError().text());
        if (schema) run(QStringLiteral("SET search_path TO \"%1\"").arg(schema->address().schema));
    }
    ~StoreConnection() {
        QSqlDatabase::database(name_).close();
        QSqlDatabase::removeDatabase(name_);
    }
    StoreConnection(const StoreConnection &) = delete;
    StoreConnection &operator=(const StoreConnection &) = delete;
    QSqlDatabase db() const { return QSqlDatabase::database(name_); }
    // Runs a statement that must succeed.
    void run(const QString &sql) const {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(sql)) << qPrintable(q.lastError().text()) << "\n" << qPrintable(sql);
    }

private:
    QString name_;
};

// What a commit sent straight over the link comes to: its error, none when it was taken.
inline QCoro::Task<std::optional<cloud::Error>> commitError(std::shared_ptr<cloud::NetworkTransport> link,
                                                            cloud::CommitRequest request) {
    try {
        auto sent = link->commit(std::move(request));
        co_await sent;
    } catch (const cloud::Error &e) {
        co_return e;
    }
    co_return std::nullopt;
}

enum class Backend { Sqlite, Postgres };

inline std::string backendName(const ::testing::TestParamInfo<Backend> &info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

struct NetDevice {
    std::shared_ptr<cloud::NetworkTransport> link;
    cloud::Firestore db = cloud::Firestore::notStarted("unused");
};

// An engine over SQLite or PostgreSQL served on loopback, and devices that reach it over the network.
class ServerWorld {
public:
    explicit ServerWorld(Backend backend, const PostgresSchema *schema = nullptr,
                         cloud::server::ServerOptions options = {})
        : backend_(backend) {
        openEngine(schema);
        tokens = std::make_shared<TestTokens>();
        server = std::make_unique<cloud::server::CloudServer>(engine, tokens, std::move(options));
        server->start();
    }

    std::unique_ptr<cloud::engine::Storage> openStorage(const PostgresSchema *schema) {
        if (backend_ == Backend::Sqlite)
            return std::make_unique<cloud::engine::SqliteStorage>(dir_.filePath("engine.sqlite"));
        if (!schema) {
            ownSchema_ = std::make_unique<PostgresSchema>();
            schema = ownSchema_.get();
        }
        return std::make_unique<cloud::engine::PostgresStorage>(schema->address());
    }

    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server->port())); }

    // A device signed in with `token`, online before it is returned.
    NetDevice device(const QString &token = {}, const QString &folder = {}) {
        NetDevice d;
        cloud::NetworkOptions options;
        options.url = url();
        options.reconnectMinMs = 20;
        options.reconnectMaxMs = 200;
        d.link = std::make_shared<cloud::NetworkTransport>(options, token);
        d.db = cloud::Firestore::connect(d.link, folder);
        d.link->start();
        EXPECT_TRUE(waitUntil([&] { return d.link->isOnline(); })) << "the device never came online";
        return d;
    }

    std::optional<QVariantMap> stored(const QString &path) const {
        auto doc = engine->withStorage([&](const cloud::engine::Storage &s) { return s.get(path); });
        if (!doc) return std::nullopt;
        return doc->data;
    }

    QString folder(const QString &name) const { return dir_.filePath(name); }

private:
    // Declared first: the schema and the folder outlast the engine that uses them.
    std::unique_ptr<PostgresSchema> ownSchema_;
    QTemporaryDir dir_;
    Backend backend_;

public:
    std::shared_ptr<cloud::engine::Engine> engine;
    std::shared_ptr<TestTokens> tokens;
    std::unique_ptr<cloud::server::CloudServer> server;

private:
    void openEngine(const PostgresSchema *schema) {
        engine = std::make_shared<cloud::engine::Engine>(openStorage(schema));
    }
};

}  // namespace server_testing
