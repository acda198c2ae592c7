/*
 * Reads and writes first-run flags in an untyped box, and packs the two functions into a
 * DeviceFlags value. Each call opens the box by name first, and exceptions end inside these
 * functions: a read gives false, a write gives a failure.
 */
#include "features/businesses/device_flags.h"

#include "features/businesses/businesses_log.h"

#include "core/database/database_service.h"
#include "core/utils/result.h"

namespace features::businesses {

namespace {

QCoro::Task<box::UntypedBox *> onboardingBox() {
    auto opening = DatabaseService::store().openUntypedBox(QStringLiteral("onboarding"));
    co_return co_await opening;
}

QCoro::Task<bool> isFlagSet(QString key) {
    try {
        auto opening = onboardingBox();
        box::UntypedBox *box = co_await opening;
        const box::Value value = box->get(key);
        // An absent key is ruled out before the conversion, so it gives false without an
        // exception.
        co_return !value.isAbsent() && value.toFlag("flag");
    } catch (...) {
        // An unreadable box counts as a flag not set: the first-run step shows again.
        co_return false;
    }
}

QCoro::Task<utils::Result<>> setFlag(QString key) {
    try {
        auto opening = onboardingBox();
        box::UntypedBox *box = co_await opening;
        auto storing = box->put(key, box::Value(true));
        co_await storing;
        co_return utils::Result<>();
    } catch (...) {
        // Builds the failure inside the catch block, where the current exception is still at hand;
        // its cause goes to the log.
        auto failure = utils::failureOf(QStringLiteral("Could not save this on the device."));
        businessesLog(QStringLiteral("could not store %1: %2").arg(key, failure.cause));
        co_return failure;
    }
}

}  // namespace

DeviceFlags boxDeviceFlags() {
    return {isFlagSet, setFlag};
}

}  // namespace features::businesses
