#pragma once

#include <QString>

#include <functional>

// Links opened in the device's external application (WhatsApp, the browser).
namespace platform {

// False when the platform could not open the link.
bool openExternalLink(const QString &link);

// Tests record the links instead; an empty function restores the system's handler.
void setExternalLinkOpener(std::function<bool(const QString &link)> opener);

}  // namespace platform
