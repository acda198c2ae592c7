#include "platform/external_links.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

namespace {

std::function<bool(const QString &)> &opener() {
    static std::function<bool(const QString &)> installed;
    return installed;
}

}  // namespace

bool openExternalLink(const QString &link) {
    if (opener()) return opener()(link);
    return QDesktopServices::openUrl(QUrl::fromEncoded(link.toUtf8(), QUrl::StrictMode));
}

void setExternalLinkOpener(std::function<bool(const QString &link)> opener) {
    platform::opener() = std::move(opener);
}

}  // namespace platform
