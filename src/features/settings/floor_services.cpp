#include "features/settings/floor_services.h"

#include "cloud/client/firestore.h"
#include "core/firebase/firebase_service.h"
#include "core/firebase/live_query_list.h"

namespace features::settings {

namespace {

// The collection of the active root, ordered by `orderField`; one empty list without a root. The
// scope is taken when the stream is made: a new scope needs a new stream.
template <typename T>
state::Stream<std::vector<T>> liveCollection(const QString &collection, const QString &orderField,
                                             T (*read)(const QVariantMap &)) {
    const auto root = FirebaseService::restaurantDoc();
    if (!root) return state::Stream<std::vector<T>>::value({});
    return firebase::liveQueryList<T>(
        cloud::Firestore::instance().collection(*root + QLatin1Char('/') + collection).orderBy(orderField), read);
}

}  // namespace

state::Stream<std::vector<RestaurantTable>> TableService::streamAll() {
    return liveCollection<RestaurantTable>(QStringLiteral("tables"), QStringLiteral("number"),
                                           &RestaurantTable::fromJson);
}

state::Stream<std::vector<Zone>> ZoneService::streamAll() {
    return liveCollection<Zone>(QStringLiteral("zones"), QStringLiteral("sortOrder"), &Zone::fromJson);
}

}  // namespace features::settings
