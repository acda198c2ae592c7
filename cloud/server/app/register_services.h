#pragma once

#include "cloud/engine/engine.h"
#include "cloud/server/cloud_server.h"
#include "cloud/server/server_settings.h"

#include <QByteArray>

namespace cloud::server {

// What the services beside the document store get to plug themselves in.
struct ServiceContext {
    CloudServer &server;
    engine::Engine &engine;
    const ServerSettings &settings;
    QByteArray signingSecret;
};

// Installs sign-in (the token verifier), file storage and the server functions on a started
// server: verifiers go to server.setTokenVerifier, functions to engine.registerFunction,
// HTTP endpoints and downloads to server.addHttpRoute.
void registerServices(ServiceContext &context);

}  // namespace cloud::server
