/*
 * Bundles references to the services that server functions share; it owns none of them, so they
 * must outlive every copy of it.
 */
#pragma once

#include "cloud/auth/auth_service.h"
#include "cloud/engine/engine.h"
#include "cloud/functions/pin_checks.h"
#include "cloud/functions/services_settings.h"
#include "cloud/storage/object_store.h"

namespace cloud::functions {

// What every server function works with.
struct FunctionContext {
    engine::Engine &engine;
    auth::AuthService &auth;
    storage::ObjectStore &files;
    const ServicesSettings &settings;
    PinChecks &pins;
};

}  // namespace cloud::functions
