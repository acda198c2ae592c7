#pragma once

namespace features::dayclose {

// The "Cash / Day Close" page.
void registerDaycloseRoutes();

}  // namespace features::dayclose
