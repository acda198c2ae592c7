#pragma once

#include <QString>

#include <functional>

// Links opened in the device's external application (WhatsApp, the browser).
namespace platform {

// False when the platform could not open the link.
bool openExternalLink(const QString &link);

// Whether the platform has an application for the link (an http or https address on a desktop).
bool canOpenExternalLink(const QString &link);

// Tests record the links instead; an empty function restores the system's handler.
void setExternalLinkOpener(std::function<bool(const QString &link)> opener);
// Tests answer whether a link can be opened; an empty function restores the system's answer.
void setExternalLinkChecker(std::function<bool(const QString &link)> checker);

}  // namespace platform
