#pragma once

namespace features::help {

// "/settings/terms", "/settings/privacy" and "/settings/help".
void registerHelpPages();

}  // namespace features::help
