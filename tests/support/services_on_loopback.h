#pragma once

// zerbano-cloud's own server with every service on loopback over a SQLite store, and a device
// that reaches it over the network as the application does with a cloud address.

#include "cloud/client/firestore.h"
#include "cloud/client/network/network_transport.h"
#include "cloud/client/services/auth_client.h"
#include "cloud/client/services/functions_client.h"
#include "cloud/client/services/storage_client.h"
#include "cloud/client/services/web_link.h"
#include "cloud/engine/access_rules.h"
#include "cloud/engine/engine.h"
#include "cloud/engine/sqlite_storage.h"
#include "cloud/server/app/register_services.h"
#include "cloud/server/cloud_server.h"
#include "cloud/server/server_settings.h"
#include "support/test_support.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace testing_support {

// The server keeps its store and files in `dir`. The phone number +919876543210 signs in with
// the code 111111 unless `testPhoneNumbers` ("number=code,...") says otherwise; `storageQuotaMb`,
// when given, is each restaurant's room for files.
struct ServicesOnLoopback {
    explicit ServicesOnLoopback(const QTemporaryDir &dir, std::optional<int> storageQuotaMb = std::nullopt,
                                const QByteArray &testPhoneNumbers = "+919876543210=111111")
        : engine(std::make_shared<cloud::engine::Engine>(
              std::make_unique<cloud::engine::SqliteStorage>(dir.filePath("engine.sqlite")))),
          server(engine, nullptr) {
        engine->setAccessRule(cloud::engine::restaurantAccessRule());
        server.start();
        qputenv("ZERBANO_TEST_PHONE_NUMBERS", testPhoneNumbers);
        if (storageQuotaMb) qputenv("ZERBANO_STORAGE_QUOTA_MB", QByteArray::number(*storageQuotaMb));
        settings.port = server.port();
        settings.dataDir = dir.path();
        cloud::server::ServiceContext context{server, *engine, settings, QByteArray(40, 'z')};
        cloud::server::registerServices(context);
        qunsetenv("ZERBANO_TEST_PHONE_NUMBERS");
        if (storageQuotaMb) qunsetenv("ZERBANO_STORAGE_QUOTA_MB");
    }

    std::shared_ptr<cloud::engine::Engine> engine;
    cloud::server::CloudServer server;
    cloud::server::ServerSettings settings;
};

// A device of the server on `port`, connecting at once: documents, functions and files; its
// sign-in is kept in `authFile` and its token follows the sign-in onto the connection.
struct NetworkDevice {
    NetworkDevice(int port, const QString &authFile) {
        cloud::NetworkOptions options;
        options.url = QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port));
        link = std::make_shared<cloud::NetworkTransport>(options);
        web = std::make_shared<cloud::HttpWebLink>(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
        auth = cloud::AuthClient::create(web, authFile);
        std::weak_ptr<cloud::NetworkTransport> weak = link;
        auth->addIdTokenListener([weak](const QString &token) {
            if (auto l = weak.lock()) l->setToken(token);
        });
        functions = std::make_shared<cloud::FunctionsClient>(link, web);
        files = std::make_shared<cloud::StorageClient>(web, auth);
        db = cloud::Firestore::connect(link);
        link->start();
    }

    // Signs in with the code of a test number, as the code entry does, and gives the new token
    // time to reach the connection.
    cloud::AuthUser signInByPhone(const QString &phone, const QString &code) {
        QString verificationId;
        auth->verifyPhoneNumber(phone, 120'000, std::nullopt,
                                {[&](const QString &id, std::optional<qint64>) { verificationId = id; }, {}, {}, {}});
        EXPECT_TRUE(waitUntil([&] { return !verificationId.isEmpty(); }));
        auto user = runTask(auth->signInWithPhoneCredential({verificationId, code}));
        waitUntil([] { return false; }, 50);
        return user;
    }

    std::shared_ptr<cloud::NetworkTransport> link;
    std::shared_ptr<cloud::HttpWebLink> web;
    std::shared_ptr<cloud::AuthClient> auth;
    std::shared_ptr<cloud::FunctionsClient> functions;
    std::shared_ptr<cloud::StorageClient> files;
    cloud::Firestore db = cloud::Firestore::notStarted("unused");
};

}  // namespace testing_support
