#pragma once

// The session record sits with the records, so core services can follow the session too.
#include "models/auth_session.h"
