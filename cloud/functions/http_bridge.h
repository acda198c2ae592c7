#pragma once

#include "cloud/functions/web.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>

namespace cloud::functions {

// The request as the services read it (header names in lower case).
web::Request requestOf(const QHttpServerRequest &request);

// Answers `request` with `handler`'s response when it is ready; a handler that fails answers 500.
void serveHttp(const web::Handler &handler, const QHttpServerRequest &request, QHttpServerResponder responder);

}  // namespace cloud::functions
