#pragma once

#include "core/state/providers.h"

// The automatic kitchen tickets: watched by the root view for the whole run. Building it
// listens to the live active orders and prints each new order's ticket once across the tills;
// a business switch or restore invalidates it, and the new listener starts afresh.
extern const state::Provider<void> kotAutoPrintProvider;
