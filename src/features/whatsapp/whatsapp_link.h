#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QCoroTask>
#include <QString>

class RegionConfig;

namespace features::whatsapp {

// The chat service's address: ZERBANO_WHATSAPP_URL, "https://wa.me" when unset.
QString whatsAppChatAddress();

// "<address>/<digits>?text=<text encoded as a URI component>".
QString whatsAppChatLink(const QString &address, const QString &digits, const QString &text);

// Opens the chat with `text` for a number typed in `region`; failures show as snack bars in the
// window of `from` (taken before the attempt, so they still show when the screen closes). Never
// throws.
QCoro::Task<> openWhatsApp(QWidget *from, QString phone, QString text, const RegionConfig *region);

}  // namespace features::whatsapp
