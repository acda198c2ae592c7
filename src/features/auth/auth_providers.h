#pragma once

#include "features/auth/auth_client_account.h"
#include "features/auth/auth_notifier.h"
#include "features/auth/firestore_documents.h"
#include "features/auth/local_session_device.h"
#include "features/auth/sign_in_services.h"

#include "core/firebase/cloud_client_provider.h"
#include "core/region/region_config.h"
#include "core/state/providers.h"

#include <memory>

// The device's sign-in client once the cloud started; none before (or without) a cloud. The
// application overrides it with its started cloud's client, as features never reach the app.
inline const auto cloudAuthProvider = state::Provider<std::shared_ptr<cloud::AuthClient>>(
    QStringLiteral("cloudAuth"), [](state::Ref &) { return std::shared_ptr<cloud::AuthClient>(); });

// The device's server functions once the cloud started; none before (or without) a cloud. The
// application overrides it with its started cloud's functions client.
inline const auto cloudFunctionsProvider = state::Provider<std::shared_ptr<cloud::FunctionsClient>>(
    QStringLiteral("cloudFunctions"), [](state::Ref &) { return std::shared_ptr<cloud::FunctionsClient>(); });

// What the sign-in flows need beyond the session (tests override it).
inline const auto signInServicesProvider =
    state::Provider<std::shared_ptr<SignInServices>>(QStringLiteral("signInServices"), [](state::Ref &ref) {
        return std::shared_ptr<SignInServices>(
            std::make_shared<DeviceSignInServices>(ref.read(cloudFunctionsProvider), ref.read(cloudAuthProvider)));
    });

// The session's collaborators (tests override them): the device's sign-in when the cloud
// started (else nobody counts as signed in to the cloud), the cloud documents, the local store.
inline const auto sessionServicesProvider =
    state::Provider<SessionServices>(QStringLiteral("sessionServices"), [](state::Ref &ref) {
        auto auth = ref.read(cloudAuthProvider);
        return SessionServices{auth ? std::make_shared<AuthClientAccount>(auth) : nullptr,
                               std::make_shared<FirestoreDocuments>(ref.read(cloudClientProvider)),
                               std::make_shared<LocalSessionDevice>()};
    });

// The region chosen for the next sign-in (one of the constant regions); India until a sign-in
// screen picks another.
inline const auto loginCountryProvider = state::StateProvider<const RegionConfig *>(
    QStringLiteral("loginCountry"), [](state::Ref &) { return &RegionConfig::india(); });

// The session of this device; its first read starts the load of the stored session.
inline const auto authProvider =
    state::StateNotifierProvider<AuthNotifier>(QStringLiteral("auth"), [](state::Ref &ref) {
        return std::make_unique<AuthNotifier>(
            ref.read(sessionServicesProvider), [ref]() mutable { return ref.read(loginCountryProvider)->country; },
            [ref]() -> state::ProviderContainer * { return ref.mounted() ? &ref.container() : nullptr; });
    });

// The session once the stored one has loaded (none when signed out), watching the session.
inline QCoro::Task<std::optional<AuthSession>> loadedSession(state::Ref &ref) {
    ref.watch(authProvider);
    const std::shared_ptr<LoadedSignal> loaded = ref.notifier(authProvider).loadedSignal();
    co_await loaded->wait();
    if (!ref.mounted()) co_return std::nullopt;
    co_return ref.read(authProvider);
}

// The session once the stored one has loaded (none when signed out); yields anew on every change.
inline const auto authLoadedProvider =
    state::FutureProvider<std::optional<AuthSession>>(QStringLiteral("authLoaded"), loadedSession);
