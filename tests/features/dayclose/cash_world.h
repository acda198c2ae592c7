/*
 * Sets up the restaurant and builds the records that the cash session tests work with. A test
 * stores documents under the path prefixes, picks a till with use(), and then calls
 * cashSessions(), which looks up the cloud instance afresh on each call. The shift and closing
 * helpers build the two ends of one shift's life in memory and store nothing themselves.
 */
#pragma once

#include "features/dayclose/cash_session_service.h"
#include "support/engine_world.h"

namespace cash_testing {

using features::dayclose::CashSessionService;

inline const QString kSessions = QStringLiteral("restaurants/u1/cash_sessions/");
inline const QString kLocks = QStringLiteral("restaurants/u1/cash_session_locks/");
inline const QString kDayCloses = QStringLiteral("restaurants/u1/day_closes/");

using Till = testing_support::EngineDevice;

// The cash sessions in the cloud of the device the test uses at that moment.
inline CashSessionService cashSessions() {
    return CashSessionService(cloud::Firestore::instance());
}

// Restaurant "u1" on an in-process engine and two tills signed in as its owner.
class CashWorld : public testing_support::EngineWorld {
protected:
    CashWorld() : EngineWorld(DateTime::local(2026, 3, 14, 21, 0).microsecondsSinceEpoch()) {
        first = device();
        second = device();
        use(first);
    }

    // Refuses reads of a collection (its name) with permission-denied.
    void refuseReadsOf(const QString &collection) {
        // The rule keeps its own copy of the name because it runs after this call has returned.
        // The leading slash and the plain substring match mean "cash_sessions" hits
        // "/cash_sessions/s1" but not "/cash_session_locks/".
        engine->setAccessRule(
            [collection](const cloud::Caller &, const cloud::engine::AccessRequest &r) -> std::optional<cloud::Error> {
                if (r.path.contains("/" + collection)) return cloud::Error(cloud::ErrorCode::PermissionDenied, "no");
                return std::nullopt;
            });
    }

    Till first;
    Till second;
};

inline CashSession shift(const QString &id, const QString &counter = QStringLiteral("1"), double openingFloat = 500) {
    CashSession s;
    s.sessionId = id;
    s.status = QStringLiteral("open");
    s.cashierId = QStringLiteral("c1");
    s.cashierName = QStringLiteral("Asha");
    s.openedBy = QStringLiteral("Asha");
    s.openedAt = DateTime::now();
    s.openingFloat = openingFloat;
    s.shiftNumber = 1;
    s.counterId = counter;
    return s;
}

// Fields not set in the changes, such as the id and the opening float, are expected to carry over
// from the open shift.
inline CashSession closing(const CashSession &open, double closingFloat = 300) {
    CashSession::Changes c;
    c.status = QStringLiteral("closed");
    c.closingFloat = closingFloat;
    c.closedAt = DateTime::now();
    c.closedBy = QStringLiteral("Asha");
    c.cashSales = 1200;
    c.totalSales = 1500;
    return open.copyWith(c);
}

}  // namespace cash_testing
