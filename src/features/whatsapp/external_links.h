#pragma once

#include "core/state/providers.h"

#include <QString>

#include <memory>

namespace features::whatsapp {

// Opens a link in the device's external application (WhatsApp, the browser).
class ExternalLinks {
public:
    virtual ~ExternalLinks() = default;
    // False when the platform could not open it.
    virtual bool open(const QString &link) = 0;
};

// The system's handler (QDesktopServices).
std::shared_ptr<ExternalLinks> systemExternalLinks();

// Tests override it with a recorder.
inline const auto externalLinksProvider = state::Provider<std::shared_ptr<ExternalLinks>>(
    QStringLiteral("externalLinks"), [](state::Ref &) { return systemExternalLinks(); });

}  // namespace features::whatsapp
