#pragma once

// The customer ordering site's host as the server names it (zerbano-cloud --ordering-host, in
// the shared document "app_config/ordering"), taken at every sign-in: the table stickers, the
// parcel and delivery codes and the loyalty join links printed from then on point there.

#include "core/state/providers.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// The host the document names; none when it names none (the built-in host stays).
std::optional<QString> orderingHostOf(const QVariantMap &document);
// Reads the document and sets the host; a missing document or no answer keeps the current one.
QCoro::Task<> takeOrderingHost();

// Watched by the root for the whole run; a new session takes the host again.
extern const state::Provider<void> orderingHostSyncProvider;
