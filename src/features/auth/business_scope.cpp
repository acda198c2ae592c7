/*
 * Keeps two step lists, one for reloading box-backed state and one for dropping a business's data,
 * and runs them against a container. Start-up code adds steps to the stored lists; each run or
 * name listing merges the providers declared elsewhere into a fresh copy, in slot order.
 * applyRestored chains both runs with the settings reload between them.
 */
#include "features/auth/business_scope.h"

#include "features/auth/auth_log.h"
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
    // upper_bound stops at the first entry of a greater slot, so equal slots keep the order they
    // were added in: with slots 1, 2, 2, 3, a new 2 lands at index 3.
    auto at = std::upper_bound(steps.begin(), steps.end(), step.slot,
                               [](int slot, const Named &entry) { return slot < entry.slot; });
    steps.insert(at, std::move(step));
}

// The list is built on the first call, so a step may be added even while other static objects are
// still being constructed.
std::vector<Named> &reloadSteps() {
    static std::vector<Named> steps;
    return steps;
}

std::vector<Named> &scopedSteps() {
    static std::vector<Named> steps{
        {int(ScopedSlot::localDayClose), QStringLiteral("local day close"),
         [](state::ProviderContainer &) {
             FirebaseService::setLastLocalDayCloseAt(std::nullopt);
             async::fireAndForget(DatabaseService::clearLocalDayCloseAt(), QStringLiteral("Auth"));
         }},
    };
    return steps;
}

// The steps with the declared providers among them: by slot, the steps of a slot first.
std::vector<Named> merged(const std::vector<Named> &steps, const std::vector<state::ScopedDeclaration> &declared) {
    // Works on a copy: the stored list never takes in declared providers, so repeated runs do not
    // add them twice.
    std::vector<Named> all = steps;
    for (const state::ScopedDeclaration &d : declared) {
        auto at = std::upper_bound(all.begin(), all.end(), d.slot,
                                   [](int slot, const Named &entry) { return slot < entry.slot; });
        // Declared providers of one slot keep their order: each goes after the ones before it.
        all.insert(at, Named{d.slot, d.name, d.reset});
    }
    return all;
}

std::vector<Named> reloads() {
    return merged(reloadSteps(), state::boxReloadDeclarations());
}

std::vector<Named> scoped() {
    return merged(scopedSteps(), state::businessScopedDeclarations());
}

void runAll(const std::vector<Named> &steps, state::ProviderContainer &container) {
    for (const Named &entry : steps) {
        // The try sits inside the loop, so a throwing step costs only its own refresh.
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
    insert(reloadSteps(), {int(slot), std::move(name), std::move(step)});
}

void addBusinessScoped(ScopedSlot slot, QString name, Step step) {
    insert(scopedSteps(), {int(slot), std::move(name), std::move(step)});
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
    // Runs last, after the boxes and settings were reloaded, even when the settings reload threw.
    invalidateBusinessScopedProviders(container);
}
