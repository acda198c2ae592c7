#pragma once

#include "core/state/provider_container.h"

#include <QString>

#include <functional>

// What a sign-in, a restore or a business switch refreshes, as two ordered registries of
// steps over the application's state container. The first steps are built in (settings, the
// day close of this device, the staff roster); other areas add theirs once at start-up.
namespace business_scope {

using Step = std::function<void(state::ProviderContainer &)>;

// Appends a step; steps run in the order added.
void addLocalDataReload(QString name, Step step);
void addBusinessScoped(QString name, Step step);

// The names of the steps in their order (for tests and the log).
QStringList localDataReloadNames();
QStringList businessScopedNames();

}  // namespace business_scope

// Reloads the box-backed notifiers from the boxes. A failing step is logged; the rest run.
void reloadLocalDataProviders(state::ProviderContainer &container);
// Forgets this device's day close and drops every provider that holds one business's data.
// A failing step is logged; the rest run.
void invalidateBusinessScopedProviders(state::ProviderContainer &container);

// After a restore: the box-backed notifiers, the settings and the business-scoped providers.
void applyRestored(state::ProviderContainer &container);
