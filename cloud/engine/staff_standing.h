#pragma once

#include "cloud/engine/access.h"
#include "cloud/engine/storage.h"

#include <QHash>
#include <QMutex>

#include <functional>
#include <memory>

namespace cloud::engine {

// A staff token's claims hold only while its staff entry does: once the entry is removed or set
// "isActive": false, the caller is taken as signed in without claims. What an entry's standing
// was is kept for a short while so a request costs no read.
class StaffStanding {
public:
    static constexpr qint64 kRecheckMs = 30'000;

    explicit StaffStanding(const Storage &storage, std::function<qint64()> nowMs = {});

    // How a read of the store is run among its other users: `read` in the engine's turn for a
    // caller outside the engine's calls (none: at once, for an access rule inside them).
    using ReadTurn = std::function<void(const std::function<void()> &read)>;

    // The caller as its staff entry stands now (inside the engine's calls: an access rule).
    Caller effective(const Caller &caller);
    // Whether a staff token's entry stands now (true for a caller that names no staff entry):
    // what a server function or a file operation asks before it serves a staff member, outside
    // the engine's calls through Engine::allowsStaff(), which gives the read its turn.
    bool allows(const Caller &caller, const ReadTurn &turn = {});
    // Whether the entry the claims name exists and is active, read afresh.
    bool stands(const QVariantMap &claims) const;

private:
    struct Seen {
        bool stands = false;
        qint64 atMs = 0;
    };
    const Storage &storage_;
    std::function<qint64()> nowMs_;
    QMutex mutex_;
    QHash<QString, Seen> seen_;
};

// The staff entry's path the claims name ("restaurants/<r>[/businesses/<b>]/staff/<id>"), or ""
// when the claims name no staff member.
QString staffEntryPath(const QVariantMap &claims);

// `rule` over the caller as its staff entry stands (see StaffStanding).
AccessRule withStaffStanding(AccessRule rule, std::shared_ptr<StaffStanding> standing);

}  // namespace cloud::engine
