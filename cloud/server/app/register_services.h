#pragma once

#include "cloud/engine/engine.h"
#include "cloud/server/cloud_server.h"
#include "cloud/server/server_settings.h"

#include <QByteArray>
#include <QString>

namespace cloud::server {

// What the services beside the document store get to plug themselves in.
struct ServiceContext {
    CloudServer &server;
    engine::Engine &engine;
    const ServerSettings &settings;
    QByteArray signingSecret;
};

// Installs sign-in (the token verifier), file storage and the server functions on the
// server: verifiers go to server.setTokenVerifier, functions to engine.registerFunction,
// HTTP endpoints and downloads to server.addHttpRoute ("/auth/", "/functions/", "/storage/",
// and "/pay/", the stand-in payment page served while no real one is configured).
// Their settings come from the environment (functions::ServicesSettings::fromEnvironment);
// download links start with "http(s)://<address>:<port>" unless ZERBANO_PUBLIC_URL says otherwise.
// The services live as long as the server object; the engine must outlive it.
// Also publishes the ordering host (publishOrderingHost) for the devices to take at sign-in.
void registerServices(ServiceContext &context);

// The shared configuration every signed-in device reads: {"host": the customer ordering site's
// host, empty for the devices' built-in one}.
inline const QString kOrderingConfig = QStringLiteral("app_config/ordering");
void publishOrderingHost(engine::Engine &engine, const QString &host);

}  // namespace cloud::server
