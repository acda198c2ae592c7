#include "features/auth/business_scope.h"

#include "features/auth/auth_log.h"
#include "features/auth/staff_roster.h"
#include "features/settings/settings_notifier.h"

#include "core/database/database_service.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "core/utils/result.h"

#include <vector>

namespace business_scope {

namespace {

struct Named {
    QString name;
    Step step;
};

std::vector<Named> &reloads() {
    static std::vector<Named> steps{
        {QStringLiteral("settings"), [](state::ProviderContainer &c) { c.notifier(settingsProvider).reload(); }},
    };
    return steps;
}

std::vector<Named> &scoped() {
    static std::vector<Named> steps{
        {QStringLiteral("local day close"),
         [](state::ProviderContainer &) {
             FirebaseService::setLastLocalDayCloseAt(std::nullopt);
             async::fireAndForget(DatabaseService::clearLocalDayCloseAt(), QStringLiteral("Auth"));
         }},
        {QStringLiteral("staff roster"), [](state::ProviderContainer &c) { c.invalidate(staffRosterProvider); }},
    };
    return steps;
}

void runAll(const std::vector<Named> &steps, state::ProviderContainer &container) {
    for (const Named &entry : steps) {
        try {
            entry.step(container);
        } catch (...) {
            features::auth::authLog(QStringLiteral("%1 not refreshed: %2").arg(entry.name, utils::currentCause()));
        }
    }
}

QStringList namesOf(const std::vector<Named> &steps) {
    QStringList names;
    for (const Named &entry : steps) names << entry.name;
    return names;
}

}  // namespace

void addLocalDataReload(QString name, Step step) {
    reloads().push_back({std::move(name), std::move(step)});
}

void addBusinessScoped(QString name, Step step) {
    scoped().push_back({std::move(name), std::move(step)});
}

QStringList localDataReloadNames() {
    return namesOf(reloads());
}

QStringList businessScopedNames() {
    return namesOf(scoped());
}

}  // namespace business_scope

void reloadLocalDataProviders(state::ProviderContainer &container) {
    business_scope::runAll(business_scope::reloads(), container);
}

void invalidateBusinessScopedProviders(state::ProviderContainer &container) {
    business_scope::runAll(business_scope::scoped(), container);
}

void applyRestored(state::ProviderContainer &container) {
    reloadLocalDataProviders(container);
    try {
        container.notifier(settingsProvider).reload();
    } catch (...) {
        features::auth::authLog(QStringLiteral("settings not reloaded: %1").arg(utils::currentCause()));
    }
    invalidateBusinessScopedProviders(container);
}
