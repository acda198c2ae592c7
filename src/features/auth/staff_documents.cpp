/*
 * Turns a cloud listener on one staff document into a stream of members. Each subscriber gets a
 * listener of its own, which ends when its subscription is cancelled.
 */
#include "features/auth/staff_documents.h"

#include "core/firebase/firebase_service.h"

#include <memory>

namespace features::auth {

state::Stream<std::optional<StaffMember>> StaffDocuments::live(const QString &staffId) const {
    using DocStream = state::Stream<std::optional<StaffMember>>;
    const auto root = FirebaseService::restaurantDoc();
    if (!root) return DocStream::value(std::nullopt);
    // The path is built once from the root active at this call, and the stream holds its own
    // document reference, so it does not depend on this object's lifetime.
    const auto doc = db_.doc(*root + QStringLiteral("/staff/") + staffId);
    return DocStream([doc](DocStream::OnData onData, DocStream::OnError onError) {
        // Shared with the cancel function returned below, which keeps the registration and removes
        // the listener through it.
        auto registration = std::make_shared<cloud::ListenerRegistration>();
        *registration = doc.listen(
            [onData, onError](const cloud::DocumentSnapshot &snapshot) {
                if (!snapshot.exists() || snapshot.data().isEmpty()) {
                    onData(std::nullopt);
                    return;
                }
                // An exception from parsing is passed on as a stream error instead of escaping
                // into the cloud client's callback.
                try {
                    onData(StaffMember::fromJson(snapshot.data()));
                } catch (...) {
                    onError(std::current_exception());
                }
            },
            [onError](const cloud::Error &error) { onError(std::make_exception_ptr(error)); });
        return state::Subscription([registration] { registration->remove(); });
    });
}

}  // namespace features::auth
