#pragma once

#include "features/assistant/ai_chat_model.h"

#include "core/state/providers.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace features::assistant {

// What the chat needs beyond the screen, taken from `chatServicesProvider`.
struct ChatServices {
    // The restaurant and business the conversation belongs to (none when unknown).
    std::function<std::optional<QString>()> restaurantUid;
    std::function<std::optional<QString>()> businessId;
    // The box "ai_chat_cache": the text under a key ("" when none) and storing one; both may throw.
    std::function<QCoro::Task<QString>(QString key)> readHistory;
    std::function<QCoro::Task<void>(QString key, QString json)> writeHistory;
    // POSTs the body to "posChat" with the signed-in owner's token when one arrives within 8 s,
    // waiting at most 60 s for the answer; never throws.
    std::function<QCoro::Task<ChatAnswer>(QByteArray body)> ask;
};

// The gateway's scope, the local box and the cloud's functions host.
ChatServices liveChatServices(state::Ref &ref);

// Whether this session is the owner's (role "admin"), the only one the chat answers.
extern const state::Provider<bool> chatIsOwnerProvider;

inline const auto chatServicesProvider =
    state::Provider<ChatServices>(QStringLiteral("chatServices"), [](state::Ref &ref) { return liveChatServices(ref); });

}  // namespace features::assistant
