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

QCoro::Task<bool> readFlag(QString key) {
    try {
        auto opening = onboardingBox();
        box::UntypedBox *box = co_await opening;
        const box::Value value = box->get(key);
        co_return !value.isAbsent() && value.toFlag("flag");
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> setFlag(QString key) {
    try {
        auto opening = onboardingBox();
        box::UntypedBox *box = co_await opening;
        auto storing = box->put(key, box::Value(true));
        co_await storing;
        co_return true;
    } catch (...) {
        businessesLog(QStringLiteral("could not store %1: %2").arg(key, utils::currentCause()));
        co_return false;
    }
}

}  // namespace

DeviceFlags boxDeviceFlags() {
    return {readFlag, setFlag};
}

}  // namespace features::businesses
