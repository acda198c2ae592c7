#pragma once

#include "cloud/engine/storage.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QProcessEnvironment>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace cloud::server {

// How zerbano-cloud runs: each setting from its command-line option, else from its
// environment variable, else its default.
struct ServerSettings {
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 8765;
    QString dataDir;
    QString storage;  // "sqlite:<file>" or a PostgreSQL address ("postgresql://user@host:port/db")
    QString tlsCertFile;
    QString tlsKeyFile;
    QString secretFile;  // where the token-signing secret is kept
    bool secretFromEnvironment = false;
    bool newStore = false;  // --new-store: a missing or emptied store may begin anew
    // Bytes of changes one connection may have waiting unsent before it is closed (its device
    // reconnects and catches up).
    qint64 maxUnsentBytes = 8 * 1024 * 1024;
    // Balancers whose connections begin with a PROXY header naming the device (none by default).
    QList<QPair<QHostAddress, int>> trustedProxies;
    // Threads that own the devices' connections (0: half the CPUs the process may use).
    int ioThreads = 0;
    // The customer ordering site the devices' printed links point at ("order.example.com"); empty:
    // the devices' built-in one. Published to every device in "app_config/ordering".
    QString orderingHost;
};

// The options and their variables, for --help and for the parser.
QString serverHelpText();

// Fails with invalid-argument naming the bad option. `wantsHelp` is set for --help.
ServerSettings parseServerSettings(const QStringList &arguments, const QProcessEnvironment &env, bool *wantsHelp);

// The token-signing secret: from ZERBANO_CLOUD_SECRET, else from the secret file, else 32
// random bytes written to that file (readable by the owner only) on first start.
QByteArray loadSigningSecret(const ServerSettings &settings, const QProcessEnvironment &env);

// The certificate and key, or nullopt without them; fails with invalid-argument when
// either is missing or unreadable.
std::optional<QSslConfiguration> loadTls(const ServerSettings &settings);

// The storage the settings name (SQLite in the data folder by default), opened only when it is
// there and whole (store_guard.h): StoreRefused otherwise.
std::unique_ptr<engine::Storage> openStorage(const ServerSettings &settings);

}  // namespace cloud::server
