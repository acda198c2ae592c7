/*
 * Turns a typed number and a text into a chat link and hands it to the platform to open. The
 * number is normalized first, and an empty result ends the attempt before a link is built. A later
 * failure gets one snack bar whether the call threw or returned false.
 */
#include "features/whatsapp/whatsapp_link.h"

#include "features/whatsapp/whatsapp_log.h"
#include "features/whatsapp/whatsapp_phone.h"

#include "core/utils/result.h"
#include "core/widgets/snack_bar.h"
#include "platform/external_links.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace features::whatsapp {

namespace {

// The pointer turns null when the host is destroyed, so a late message is dropped instead of
// reaching a dead widget.
void tell(const QPointer<SnackBarHost> &messenger, const QString &text) {
    if (messenger) messenger->show(SnackBarMessage{text});
}

}  // namespace

QString whatsAppChatAddress() {
    const QString address = qEnvironmentVariable("ZERBANO_WHATSAPP_URL").trimmed();
    return address.isEmpty() ? QStringLiteral("https://wa.me") : address;
}

QString whatsAppChatLink(const QString &address, const QString &digits, const QString &text) {
    // encodeURIComponent: letters, digits and - _ . ! ~ * ' ( ) stay.
    const QByteArray encoded = QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()"));
    // An address set with trailing slashes still gives exactly one slash before the digits.
    QString base = address;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base + QLatin1Char('/') + digits + QStringLiteral("?text=") + QString::fromLatin1(encoded);
}

QCoro::Task<> openWhatsApp(QWidget *from, QString phone, QString text, const RegionConfig *region) {
    QPointer<SnackBarHost> messenger = SnackBarHost::of(from);
    const QString digits = normalizeWhatsAppPhone(phone, *region);
    if (digits.isEmpty()) {
        tell(messenger, QStringLiteral("No valid phone number for this contact"));
        co_return;
    }
    // Stays false when the call throws, so the check after the catch covers both kinds of failure.
    bool opened = false;
    try {
        opened = platform::openExternalLink(whatsAppChatLink(whatsAppChatAddress(), digits, text));
    } catch (...) {
        whatsappLog(QStringLiteral("open failed: %1").arg(utils::currentCause()));
    }
    if (!opened) tell(messenger, QStringLiteral("Could not open WhatsApp"));
}

}  // namespace features::whatsapp
