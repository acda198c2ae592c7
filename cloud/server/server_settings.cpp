#include "cloud/server/server_settings.h"

#include "cloud/engine/postgres_storage.h"
#include "cloud/engine/sqlite_storage.h"
#include "cloud/server/store_guard.h"
#include "cloud/value/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslKey>

namespace cloud::server {

namespace {

struct Option {
    const char *name;
    const char *variable;
    const char *value;
    const char *help;
};

// A flag without a value.
constexpr const char *kNewStoreFlag = "--new-store";
constexpr const char *kNewStoreVariable = "ZERBANO_CLOUD_NEW_STORE";

const Option kOptions[] = {
    {"listen", "ZERBANO_CLOUD_LISTEN", "HOST:PORT", "address to listen on (default 127.0.0.1:8765)"},
    {"data", "ZERBANO_CLOUD_DATA", "DIR", "data folder (default ./zerbano-cloud-data)"},
    {"storage", "ZERBANO_CLOUD_STORAGE", "SPEC",
     "sqlite:<file>, or a PostgreSQL address postgresql://user:password@host:port/database?schema=name "
     "(default: SQLite file cloud.sqlite in the data folder)"},
    {"tls-cert", "ZERBANO_CLOUD_TLS_CERT", "FILE", "TLS certificate (PEM); required unless listening on loopback"},
    {"tls-key", "ZERBANO_CLOUD_TLS_KEY", "FILE", "TLS private key (PEM)"},
    {"secret-file", "ZERBANO_CLOUD_SECRET_FILE", "FILE",
     "token-signing secret file (default token_secret in the data folder, created on first start); "
     "ZERBANO_CLOUD_SECRET gives the secret itself instead"},
    {"max-unsent", "ZERBANO_CLOUD_MAX_UNSENT_MIB", "MIB",
     "changes one connection may have waiting unsent, in MiB (default 8); past it the connection is closed and "
     "its device catches up when it reads again"},
    {"trusted-proxy", "ZERBANO_CLOUD_TRUSTED_PROXIES", "CIDR",
     "a TCP balancer (address or network, e.g. 10.0.0.5/32) whose connections begin with a PROXY header "
     "(version 1 or 2) naming the device; repeatable (the variable takes a comma-separated list). Every limit then "
     "counts the device's own address; a PROXY header from any other peer is refused. Default: none"},
    {"ordering-host", "ZERBANO_CLOUD_ORDERING_HOST", "HOST",
     "host of the restaurant's customer ordering site, which every printed table, parcel, delivery and loyalty "
     "link points at (default: the devices' built-in one); devices take it at sign-in"},
    {"io-threads", "ZERBANO_CLOUD_IO_THREADS", "N",
     "threads that read and write the devices' connections, each with its own share of them, 1 to 64 "
     "(default: half the CPUs this process may run on)"},
};

[[noreturn]] void bad(const QString &what) {
    throw Error(ErrorCode::InvalidArgument, what);
}

QString valueOf(const QStringList &args, const QProcessEnvironment &env, const Option &o, bool *given) {
    const QString flag = QStringLiteral("--") + QLatin1String(o.name);
    QString value = env.value(QLatin1String(o.variable));
    *given = env.contains(QLatin1String(o.variable));
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == flag) {
            if (i + 1 >= args.size()) bad(QStringLiteral("%1 needs a value").arg(flag));
            value = args[++i];
            *given = true;
        } else if (args[i].startsWith(flag + QLatin1Char('='))) {
            value = args[i].mid(flag.size() + 1);
            *given = true;
        }
    }
    return value;
}

// Every value of a repeatable option: all its flags, else its variable's comma-separated list.
QStringList valuesOf(const QStringList &args, const QProcessEnvironment &env, const Option &o) {
    const QString flag = QStringLiteral("--") + QLatin1String(o.name);
    QStringList values;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == flag) {
            if (i + 1 >= args.size()) bad(QStringLiteral("%1 needs a value").arg(flag));
            values << args[++i];
        } else if (args[i].startsWith(flag + QLatin1Char('='))) {
            values << args[i].mid(flag.size() + 1);
        }
    }
    if (values.isEmpty())
        for (const QString &v : env.value(QLatin1String(o.variable)).split(QLatin1Char(','), Qt::SkipEmptyParts))
            values << v.trimmed();
    return values;
}

void checkKnown(const QStringList &args) {
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h") || a == QLatin1String(kNewStoreFlag)) continue;
        bool known = false;
        for (const auto &o : kOptions) {
            const QString flag = QStringLiteral("--") + QLatin1String(o.name);
            if (a == flag) {
                known = true;
                ++i;
                break;
            }
            if (a.startsWith(flag + QLatin1Char('='))) known = true;
        }
        if (!known) bad(QStringLiteral("unknown option %1 (see --help)").arg(a));
    }
}

}  // namespace

QString serverHelpText() {
    QString out = QStringLiteral(
        "Usage: zerbano-cloud [options]\n"
        "Serves the restaurant's shared cloud store to its devices over WebSocket.\n"
        "Each option can also be given by its environment variable; the option wins.\n\n");
    for (const auto &o : kOptions)
        out +=
            QStringLiteral("  --%1 %2\n      %3 [%4]\n")
                .arg(QLatin1String(o.name), QLatin1String(o.value), QLatin1String(o.help), QLatin1String(o.variable));
    out += QStringLiteral(
               "  %1\n      begin a new, empty store where the data folder's store is missing or an empty file "
               "(the old file is kept beside it); without it such a store is refused [%2=1]\n")
               .arg(QLatin1String(kNewStoreFlag), QLatin1String(kNewStoreVariable));
    out += QStringLiteral("  --help\n      this text\n");
    out += QStringLiteral(
        "\nSeveral processes behind one address: give each the same PostgreSQL --storage (same schema)\n"
        "and the same token secret, each its own --listen address, and put any TCP load balancer in\n"
        "front of them, sending the PROXY protocol, with --trusted-proxy naming it. A write through one process "
        "reaches the devices listening on the others within\n"
        "moments (each commit is announced with NOTIFY and read back by path). Sign-in limits and PIN\n"
        "lockouts are kept in that database and decided there in one step, so they hold on every process;\n"
        "give each the same ZERBANO_PIN_PEPPER.\n");
    return out;
}

ServerSettings parseServerSettings(const QStringList &args, const QProcessEnvironment &env, bool *wantsHelp) {
    *wantsHelp = args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
    ServerSettings s;
    if (*wantsHelp) return s;
    checkKnown(args);
    bool given = false;
    const QString listen = valueOf(args, env, kOptions[0], &given);
    if (given) {
        const qsizetype colon = listen.lastIndexOf(QLatin1Char(':'));
        bool portOk = false;
        const int port = colon > 0 ? listen.mid(colon + 1).toInt(&portOk) : 0;
        QString host = listen.left(colon);
        if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) host = host.mid(1, host.size() - 2);
        if (!portOk || port < 0 || port > 65535 || !s.address.setAddress(host))
            bad(QStringLiteral("--listen wants HOST:PORT with a numeric address, not \"%1\"").arg(listen));
        s.port = quint16(port);
    }
    s.dataDir = valueOf(args, env, kOptions[1], &given);
    if (!given || s.dataDir.isEmpty()) s.dataDir = QDir::current().filePath(QStringLiteral("zerbano-cloud-data"));
    s.storage = valueOf(args, env, kOptions[2], &given);
    if (s.storage.isEmpty())
        s.storage = QStringLiteral("sqlite:") + QDir(s.dataDir).filePath(QStringLiteral("cloud.sqlite"));
    s.tlsCertFile = valueOf(args, env, kOptions[3], &given);
    s.tlsKeyFile = valueOf(args, env, kOptions[4], &given);
    if (s.tlsCertFile.isEmpty() != s.tlsKeyFile.isEmpty()) bad(QStringLiteral("--tls-cert and --tls-key go together"));
    if (s.tlsCertFile.isEmpty() && !s.address.isLoopback())
        bad(QStringLiteral("listening on %1 needs --tls-cert and --tls-key; plain connections are for loopback only")
                .arg(s.address.toString()));
    s.secretFile = valueOf(args, env, kOptions[5], &given);
    if (s.secretFile.isEmpty()) s.secretFile = QDir(s.dataDir).filePath(QStringLiteral("token_secret"));
    s.secretFromEnvironment = !env.value(QStringLiteral("ZERBANO_CLOUD_SECRET")).isEmpty();
    s.newStore = args.contains(QLatin1String(kNewStoreFlag)) || newStoreAsked(env);
    const QString unsent = valueOf(args, env, kOptions[6], &given);
    if (given) {
        bool ok = false;
        const int mib = unsent.toInt(&ok);
        if (!ok || mib < 1 || mib > 4096)
            bad(QStringLiteral("--max-unsent wants MiB from 1 to 4096, not \"%1\"").arg(unsent));
        s.maxUnsentBytes = qint64(mib) * 1024 * 1024;
    }
    for (const QString &network : valuesOf(args, env, kOptions[7])) {
        // A bare address is that one host.
        const QString cidr =
            network.contains(QLatin1Char('/'))
                ? network
                : network + (network.contains(QLatin1Char(':')) ? QStringLiteral("/128") : QStringLiteral("/32"));
        const auto subnet = QHostAddress::parseSubnet(cidr);
        if (subnet.first.isNull())
            bad(QStringLiteral("--trusted-proxy wants an address or network like 10.0.0.5/32, not \"%1\"")
                    .arg(network));
        s.trustedProxies.append(subnet);
    }
    s.orderingHost = valueOf(args, env, kOptions[8], &given).trimmed();
    const QString ioThreads = valueOf(args, env, kOptions[9], &given);
    if (given) {
        bool ok = false;
        s.ioThreads = ioThreads.toInt(&ok);
        if (!ok || s.ioThreads < 1 || s.ioThreads > 64)
            bad(QStringLiteral("--io-threads wants a number from 1 to 64, not \"%1\"").arg(ioThreads));
    }
    // A host name with an optional port: printed links are "https://<host>/o/...".
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*(:[0-9]{1,5})?$"));
    if (!s.orderingHost.isEmpty() && !hostName.match(s.orderingHost).hasMatch())
        bad(QStringLiteral("--ordering-host wants a host name such as order.example.com, not \"%1\"").arg(s.orderingHost));
    return s;
}

QByteArray loadSigningSecret(const ServerSettings &settings, const QProcessEnvironment &env) {
    if (settings.secretFromEnvironment) return env.value(QStringLiteral("ZERBANO_CLOUD_SECRET")).toUtf8();
    QFile file(settings.secretFile);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            bad(QStringLiteral("cannot read the secret file %1").arg(settings.secretFile));
        const QByteArray secret = file.readAll().trimmed();
        if (secret.size() < 16)
            bad(QStringLiteral("the secret file %1 holds too short a secret").arg(settings.secretFile));
        return secret;
    }
    QByteArray raw(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    const QByteArray secret = raw.toHex();
    QDir().mkpath(QFileInfo(settings.secretFile).absolutePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || file.write(secret) != secret.size() ||
        !file.flush())
        bad(QStringLiteral("cannot create the secret file %1").arg(settings.secretFile));
    return secret;
}

std::optional<QSslConfiguration> loadTls(const ServerSettings &settings) {
    if (settings.tlsCertFile.isEmpty()) return std::nullopt;
    const auto certs = QSslCertificate::fromPath(settings.tlsCertFile, QSsl::Pem);
    if (certs.isEmpty()) bad(QStringLiteral("no certificate in %1").arg(settings.tlsCertFile));
    QFile keyFile(settings.tlsKeyFile);
    if (!keyFile.open(QIODevice::ReadOnly)) bad(QStringLiteral("cannot read the key file %1").arg(settings.tlsKeyFile));
    const QByteArray pem = keyFile.readAll();
    QSslKey key(pem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull()) key = QSslKey(pem, QSsl::Ec, QSsl::Pem);
    if (key.isNull()) bad(QStringLiteral("no usable private key in %1").arg(settings.tlsKeyFile));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(certs);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);  // devices prove themselves by token, not certificate
    return tls;
}

std::unique_ptr<engine::Storage> openStorage(const ServerSettings &settings) {
    StorePlace place{settings.dataDir, QString(), settings.newStore};
    if (settings.storage.startsWith(QLatin1String("sqlite:"))) {
        place.sqliteFile = settings.storage.mid(7);
        if (place.sqliteFile.isEmpty()) bad(QStringLiteral("sqlite: needs a file name"));
        QDir().mkpath(QFileInfo(place.sqliteFile).absolutePath());
        return openGuarded(place, [&] {
            return std::make_unique<engine::SqliteStorage>(place.sqliteFile, engine::IntegrityCheck::Full);
        });
    }
    if (settings.storage.startsWith(QLatin1String("postgresql://")) ||
        settings.storage.startsWith(QLatin1String("postgres://")))
        return openGuarded(place, [&] {
            return std::make_unique<engine::PostgresStorage>(engine::PostgresAddress::parse(settings.storage));
        });
    bad(QStringLiteral("--storage wants sqlite:<file> or postgresql://..."));
}

}  // namespace cloud::server
