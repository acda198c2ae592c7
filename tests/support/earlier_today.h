#pragma once

#include "core/utils/date_time.h"

namespace testing_support {

// `seconds` ago, but never before today's midnight: what a test writes as "a while ago" stays in
// today's lists whatever the hour of the run (just after midnight above all).
inline DateTime earlierToday(int64_t seconds) {
    const DateTime now = DateTime::now();
    const DateTime at = now.addSeconds(-seconds);
    const DateTime midnight = now.startOfDay();
    return at.isAfter(midnight) ? at : midnight;
}

}  // namespace testing_support
