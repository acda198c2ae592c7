/*
 * Asks the gateway for a pairing code and turns each outcome into either a code or a message to
 * show. Exceptions are logged and become text here, so the caller just checks whether the code is
 * empty.
 */
#include "features/businesses/pairing_code.h"

#include "features/businesses/businesses_log.h"

#include "cloud/value/error.h"
#include "core/utils/result.h"

namespace features::businesses {

// Both parameters are taken by value, so the coroutine has its own copies while it is suspended.
QCoro::Task<PairingCodeAnswer> requestPairingCode(BusinessGateway gateway, QString businessId) {
    QVariantMap answer;
    QString error;
    try {
        auto requesting = gateway.generatePairingCode(businessId);
        answer = co_await requesting;
    } catch (const cloud::Error &e) {
        // A refusal of the server function carries its own words; a time-out or a lost link does not.
        const bool fromFunction =
            e.code() != cloud::ErrorCode::DeadlineExceeded && e.code() != cloud::ErrorCode::Unavailable;
        if (fromFunction)
            error = e.message().isEmpty() ? QStringLiteral("Could not generate a code. Try again.") : e.message();
        else
            error = QStringLiteral("Could not generate a code. Check your connection.");
        businessesLog(QStringLiteral("generateWindowsPairingCode failed: %1").arg(e.toString()));
    } catch (...) {
        error = QStringLiteral("Could not generate a code. Check your connection.");
        businessesLog(QStringLiteral("generateWindowsPairingCode failed: %1").arg(utils::currentCause()));
    }
    // After an exception the map is still empty, so the code is empty too and the message set
    // above is returned.
    const QString code = answer.value(QStringLiteral("code")).toString();
    if (!code.isEmpty()) co_return PairingCodeAnswer{code, {}};
    // Without an error text the call went through but the answer held no code, which gets a
    // wording of its own.
    co_return PairingCodeAnswer{{}, error.isEmpty() ? QStringLiteral("Could not generate a code.") : error};
}

}  // namespace features::businesses
