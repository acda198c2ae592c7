#pragma once

namespace features::help {

// "/settings/terms", "/settings/privacy", "/settings/help" and the founder's
// "/settings/founder/demo-videos".
void registerHelpPages();

}  // namespace features::help
