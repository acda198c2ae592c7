/*
 * Checks whether a link can go to the desktop and hands it over, each through a replaceable
 * function kept in a function-local static. While a replacement is empty, the Qt path answers. The
 * two are independent: replacing the opener leaves the check as it was.
 */
#include "platform/external_links.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

namespace {

std::function<bool(const QString &)> &opener() {
    static std::function<bool(const QString &)> installed;
    return installed;
}

std::function<bool(const QString &)> &checker() {
    static std::function<bool(const QString &)> installed;
    return installed;
}

}  // namespace

bool canOpenExternalLink(const QString &link) {
    if (checker()) return checker()(link);
    // Strict parsing rejects malformed text instead of repairing it.
    const QUrl url = QUrl::fromEncoded(link.toUtf8(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
#if defined(Q_OS_LINUX)
    // A desktop without a session has nothing to hand a link to.
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

void setExternalLinkChecker(std::function<bool(const QString &link)> checker) {
    // The qualified name is needed because the parameter hides the function of the same name.
    platform::checker() = std::move(checker);
}

bool openExternalLink(const QString &link) {
    if (opener()) return opener()(link);
    return QDesktopServices::openUrl(QUrl::fromEncoded(link.toUtf8(), QUrl::StrictMode));
}

void setExternalLinkOpener(std::function<bool(const QString &link)> opener) {
    platform::opener() = std::move(opener);
}

}  // namespace platform
