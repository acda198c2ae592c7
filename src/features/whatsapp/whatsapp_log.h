#pragma once

#include "core/utils/log_category.h"

namespace features::whatsapp {
// Chats opened with a prepared text: "[WhatsApp] ...".
inline const utils::LogCategory whatsappLog("zerbano.whatsapp", QStringLiteral("WhatsApp"));
}  // namespace features::whatsapp
