#include "features/auth/business_scope.h"

#include "features/auth/auth_log.h"
#include "features/auth/staff_roster.h"
#include "features/settings/settings_notifier.h"

#include "core/database/database_service.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "core/utils/result.h"

#include <algorithm>
#include <vector>

namespace business_scope {

namespace {

struct Named {
    int slot;
    QString name;
    Step step;
};

// Keeps the steps in slot order; a new step goes after those of its slot.
void insert(std::vector<Named> &steps, Named step) {
    auto at = std::upper_bound(steps.begin(), steps.end(), step.slot,
                               [](int slot, const Named &entry) { return slot < entry.slot; });
    steps.insert(at, std::move(step));
}

std::vector<Named> &reloads() {
    static std::vector<Named> steps{
        {int(ReloadSlot::settings), QStringLiteral("settings"),
         [](state::ProviderContainer &c) { c.notifier(settingsProvider).reload(); }},
    };
    return steps;
}

std::vector<Named> &scoped() {
    static std::vector<Named> steps{
        {int(ScopedSlot::localDayClose), QStringLiteral("local day close"),
         [](state::ProviderContainer &) {
             FirebaseService::setLastLocalDayCloseAt(std::nullopt);
             async::fireAndForget(DatabaseService::clearLocalDayCloseAt(), QStringLiteral("Auth"));
         }},
        {int(ScopedSlot::staffRoster), QStringLiteral("staff roster"),
         [](state::ProviderContainer &c) { c.invalidate(staffRosterProvider); }},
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

void addLocalDataReload(ReloadSlot slot, QString name, Step step) {
    insert(reloads(), {int(slot), std::move(name), std::move(step)});
}

void addBusinessScoped(ScopedSlot slot, QString name, Step step) {
    insert(scoped(), {int(slot), std::move(name), std::move(step)});
}

void addBusinessScopedProvider(ScopedSlot slot, QString name, const state::ProviderBase &provider) {
    addBusinessScoped(slot, std::move(name), [&provider](state::ProviderContainer &c) { c.invalidate(provider); });
}

void addBusinessScopedFamily(ScopedSlot slot, QString name, const state::FamilyBase &family) {
    addBusinessScoped(slot, std::move(name), [&family](state::ProviderContainer &c) { c.invalidateFamily(family); });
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
