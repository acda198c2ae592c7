#pragma once

namespace features::dayclose {

// The "Cash / Day Close" page and the Z report the close histories open.
void registerDaycloseRoutes();

}  // namespace features::dayclose
