#pragma once

namespace features::assistant {

// "/ai-assistant", the owner's assistant chat.
void registerAssistantPages();

}  // namespace features::assistant
