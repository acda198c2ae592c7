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

// What of a document the access rule let a caller reach it is shown: `data` is narrowed in place
// (fields it may not read masked or taken out). False: the document is not the caller's to see
// at all (a query answers without it). Tells in `view` which narrowed form it made ("" for the
// whole document), so equal forms can share one encoding.
using ReadView = std::function<bool(const Caller &caller, const QString &path, QVariantMap &data, QString &view)>;

}  // namespace cloud::engine
