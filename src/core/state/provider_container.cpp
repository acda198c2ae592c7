#include "core/state/provider_container.h"
