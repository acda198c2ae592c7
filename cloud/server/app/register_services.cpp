/*
 * Plugs sign-in and the HTTP services into the server before it starts listening. One shared
 * services object is built from the environment and the server's settings, then reached by two
 * paths: the token verifier asks it who a caller is, and its handler answers the HTTP routes. A
 * holder parented to the server keeps that object alive, while the verifier refers to it only
 * weakly. The ordering host is committed to the store before any of this.
 */
#include "register_services.h"

#include "cloud/auth/server_docs.h"
#include "cloud/functions/cloud_services.h"
#include "cloud/server/function_reads.h"
#include "core/utils/log.h"

#include <QObject>
#include <QProcessEnvironment>

namespace cloud::server {

namespace {

// Identity tokens of the sign-in service, for the devices' connections.
class IdentityVerifier final : public TokenVerifier {
public:
    explicit IdentityVerifier(std::weak_ptr<functions::CloudServices> services) : services_(std::move(services)) {}
    // The locked pointer keeps the services alive until the check returns, even if their holder
    // goes meanwhile. Once they are gone, a token is refused rather than checked.
    Caller verify(const QString &token) const override {
        auto services = services_.lock();
        if (!services) throw Error(ErrorCode::Unauthenticated, QStringLiteral("sign-in is stopped"));
        return services->auth().tokens().verifyIdToken(token);
    }

private:
    // Weak, so that ServicesHolder and not the verifier decides how long the services live.
    std::weak_ptr<functions::CloudServices> services_;
};

// Keeps the services as long as the server object lives (the engine outlives both).
class ServicesHolder final : public QObject {
public:
    ServicesHolder(QObject *parent, std::shared_ptr<functions::CloudServices> services)
        : QObject(parent), services(std::move(services)) {}
    std::shared_ptr<functions::CloudServices> services;
};

QString defaultBaseUrl(const ServerSettings &settings) {
    const QString host = settings.address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(settings.address.toString())
                             : settings.address.toString();
    const QString scheme = settings.tlsCertFile.isEmpty() ? QStringLiteral("http") : QStringLiteral("https");
    return QStringLiteral("%1://%2:%3").arg(scheme, host).arg(settings.port);
}

}  // namespace

void publishOrderingHost(engine::Engine &engine, const QString &host) {
    server_docs::commit(engine, {server_docs::setWrite(kOrderingConfig, {{QStringLiteral("host"), host}})});
    logLine(QStringLiteral("[cloud-server] printed links point at %1")
                .arg(host.isEmpty() ? QStringLiteral("the devices' built-in ordering host") : host));
}

void registerServices(ServiceContext &context) {
    publishOrderingHost(context.engine, context.settings.orderingHost);
    auto settings = functions::ServicesSettings::fromEnvironment(
        QProcessEnvironment::systemEnvironment(), context.settings.dataDir, defaultBaseUrl(context.settings));
    // Set after the environment is read, so it overrides whatever that gave.
    settings.ownPaymentPage = true;
    auto services = std::make_shared<functions::CloudServices>(context.engine, context.signingSecret, settings);
    services->setReadMeter(std::make_shared<FunctionReads>(context.server));
    new ServicesHolder(&context.server, services);
    context.server.setTokenVerifier(std::make_shared<IdentityVerifier>(services));
    const web::Handler handler = services->handler();
    for (const QString &prefix : {QStringLiteral("/auth/"), QStringLiteral("/functions/"), QStringLiteral("/storage/"),
                                  QStringLiteral("/pay/")}) {
        // Four prefixes times four methods make 16 routes sharing one handler. Other methods on
        // these paths, such as PATCH, match none of these routes.
        for (auto method : {QHttpServerRequest::Method::Get, QHttpServerRequest::Method::Post,
                            QHttpServerRequest::Method::Put, QHttpServerRequest::Method::Delete})
            context.server.addHttpRoute(method, prefix, handler);
    }
}

}  // namespace cloud::server
