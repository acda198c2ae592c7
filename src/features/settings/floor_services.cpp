#include "features/settings/floor_services.h"

#include "cloud/client/firestore.h"
#include "core/firebase/firebase_service.h"

#include <functional>
#include <memory>

namespace features::settings {

namespace {

// A live query over one collection of the active root, each snapshot read whole with `read`.
// The scope is taken when the stream is made: a new scope needs a new stream.
template <typename T>
state::Stream<std::vector<T>> liveCollection(const QString &collection, const QString &orderField,
                                             T (*read)(const QVariantMap &)) {
    const auto root = FirebaseService::restaurantDoc();
    if (!root) return state::Stream<std::vector<T>>::value({});
    const cloud::Query query =
        cloud::Firestore::instance().collection(*root + QLatin1Char('/') + collection).orderBy(orderField);
    using S = state::Stream<std::vector<T>>;
    return S([query, read](typename S::OnData onData, typename S::OnError onError) {
        auto registration = std::make_shared<cloud::ListenerRegistration>();
        *registration = query.listen(
            [onData, onError, read](const cloud::QuerySnapshot &snapshot) {
                std::vector<T> list;
                list.reserve(snapshot.docs().size());
                try {
                    for (const auto &doc : snapshot.docs()) list.push_back(read(doc.data()));
                } catch (...) {
                    onError(std::current_exception());
                    return;
                }
                onData(list);
            },
            [onError](const cloud::Error &error) { onError(std::make_exception_ptr(error)); });
        return state::Subscription([registration] { registration->remove(); });
    });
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
