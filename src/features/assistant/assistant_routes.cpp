/*
 * Registers the builder that makes a new chat screen from the provider container; the location it
 * is given is not used.
 */
#include "features/assistant/assistant_routes.h"

#include "features/assistant/ai_chat_screen.h"

#include "core/router/screen_builders.h"

namespace features::assistant {

void registerAssistantPages() {
    registerScreen(QStringLiteral("/ai-assistant"),
                   [](const Location &, state::ProviderContainer &container) { return new AiChatScreen(container); });
}

}  // namespace features::assistant
