#pragma once

#include "core/state/business_scoped.h"
#include "core/state/provider_container.h"

#include <QString>
#include <QStringList>

#include <functional>

// What a sign-in, a restore or a business switch refreshes: the providers declared business-scoped
// or reloaded from their boxes where they are defined (core/state/business_scoped.h), and the
// steps that are not a provider's (added here once at start-up). Everything runs in slot order;
// within a slot the steps first, then the declared providers.
namespace business_scope {

using Step = std::function<void(state::ProviderContainer &)>;

// The places of the steps; a provider's place is given where it is declared
// (core/state/business_scoped.h).
using ReloadSlot = state::ReloadSlot;
using ScopedSlot = state::ScopedSlot;

// Steps that are not a provider's reset (a cache of a service, a cart to empty).
void addLocalDataReload(ReloadSlot slot, QString name, Step step);
void addBusinessScoped(ScopedSlot slot, QString name, Step step);
// A provider is not added here: it declares itself where it is defined (ZERBANO_BUSINESS_SCOPED).

// The names of the steps in the order they run (for tests and the log).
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
