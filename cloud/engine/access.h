#pragma once

#include "cloud/model/protocol.h"
#include "cloud/value/error.h"

#include <QVariantMap>

#include <functional>
#include <optional>

namespace cloud::engine {

enum class Access { Get, List, Create, Update, Delete };

// One access the engine is about to allow: a document read or write (with the document
// before and after), or a query over a collection.
struct AccessRequest {
    Access access = Access::Get;
    QString path;  // the document, or the collection a query reads
    const QVariantMap *before = nullptr;
    const QVariantMap *after = nullptr;
    const QuerySpec *query = nullptr;
};

// Decides whether a caller may make an access: nullopt allows it, an error refuses it
// (permission-denied, unauthenticated). The engine allows everything until a rule is set.
using AccessRule = std::function<std::optional<Error>(const Caller &caller, const AccessRequest &request)>;

}  // namespace cloud::engine
