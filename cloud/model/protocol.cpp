/*
 * Finds the root document whose commits order a result; a target that has a query ignores its
 * document path.
 */
#include "cloud/model/protocol.h"

#include "cloud/value/path.h"

namespace cloud {

QString orderRoot(const QuerySpec &query) {
    return query.collectionGroup ? QString() : paths::rootDocumentOf(query.collectionPath());
}

QString orderRoot(const ListenTarget &target) {
    return target.query ? orderRoot(*target.query) : paths::rootDocumentOf(target.documentPath);
}

}  // namespace cloud
