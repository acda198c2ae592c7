#pragma once

#include "core/utils/result.h"
#include "features/auth/staff_login_result.h"

#include "core/state/stream.h"
#include "models/staff.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

// The staff documents ("staff" under the active root): the live roster, the sign-in lookup on a
// device where the owner is signed in, saving, deleting and a rider's online flag. Every
// operation resolves the root afresh and catches its own errors.
class StaffService {
public:
    StaffService() = delete;

    // "<root>/staff", or none without a root.
    static std::optional<QString> collection();

    // All staff ordered by name, one list per change; a malformed document is left out with
    // its log line. Without a root: one empty list.
    static state::Stream<std::vector<StaffMember>> streamAll();
    // The roster lookup of a sign-in tab: the member, or the refusal for the user.
    static QCoro::Task<StaffLoginResult> findByMobileAndPin(QString mobile, QString pin, StaffRole role);
    // None when saved, else the message to show.
    static QCoro::Task<std::optional<QString>> saveWithError(StaffMember member);
    // A failure carries the message the staff list shows.
    static QCoro::Task<utils::Result<>> deleteStaff(QString staffId);
    static QCoro::Task<void> setDriverOnline(QString staffId, bool online);

    // The answer of a roster scan over the documents' data, in scan order (the lookup's rules).
    static StaffLoginResult scanForSignIn(const std::vector<std::pair<QString, QVariantMap>> &documents,
                                          const QString &mobile, const QString &pin, StaffRole role);
    // "waiter", "deliveryBoy", ...: the role as the log names it.
    static QString logName(StaffRole role);
    // The message of a failed save by the cloud's error code.
    static QString saveErrorMessage(const QString &code, const QString &message);
};
