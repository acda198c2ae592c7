#pragma once

// The restaurant's staff documents in the cloud, followed live.

#include "cloud/client/firestore.h"
#include "core/state/stream.h"
#include "models/staff.h"

#include <QString>

#include <optional>
#include <utility>

namespace features::auth {

class StaffDocuments {
public:
    explicit StaffDocuments(cloud::Firestore db) : db_(std::move(db)) {}

    // The live staff document `staffId` under the active root: none while it is missing or
    // empty, and one none without a root.
    state::Stream<std::optional<StaffMember>> live(const QString &staffId) const;

private:
    cloud::Firestore db_;
};

}  // namespace features::auth
