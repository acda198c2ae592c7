/*
 * Passes links to the desktop's URL handler behind the ExternalLinks interface.
 */
#include "features/whatsapp/external_links.h"

#include <QDesktopServices>
#include <QUrl>

namespace features::whatsapp {

namespace {

class SystemExternalLinks final : public ExternalLinks {
public:
    bool open(const QString &link) override {
        // The link must arrive percent-encoded: strict parsing makes a malformed one invalid
        // instead of repairing it.
        return QDesktopServices::openUrl(QUrl::fromEncoded(link.toUtf8(), QUrl::StrictMode));
    }
};

}  // namespace

std::shared_ptr<ExternalLinks> systemExternalLinks() {
    return std::make_shared<SystemExternalLinks>();
}

}  // namespace features::whatsapp
