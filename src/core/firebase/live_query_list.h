#pragma once

// A cloud query as a live stream of lists: each snapshot read whole through `read`, in the
// query's order. A listener error, or a document that cannot be read, reaches the subscriber as
// an error; nothing is retried here.

#include "cloud/client/firestore.h"
#include "core/state/stream.h"

#include <QVariantMap>

#include <memory>
#include <vector>

namespace firebase {

template <typename T>
state::Stream<std::vector<T>> liveQueryList(cloud::Query query, T (*read)(const QVariantMap &)) {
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

}  // namespace firebase
