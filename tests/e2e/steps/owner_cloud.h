#pragma once

#include "driver/cloud_reader.h"

namespace e2e {

class DayRun;

// A reader of the cloud signed in as the owner (the account the owner's device keeps).
CloudReader ownerCloud(DayRun &run);

}  // namespace e2e
