#pragma once

// The business day the order lists count in: from the last day close while it lies in the past,
// else the local calendar date of now. The day close's live value sets the start; a business
// switch forgets it.

#include "core/utils/date_time.h"

#include <optional>

namespace features::waiter {

class BusinessDay {
public:
    std::optional<DateTime> start() const { return start_; }
    void setStart(std::optional<DateTime> start) { start_ = std::move(start); }
    void forget() { start_.reset(); }
    bool contains(const DateTime &time) const;

private:
    std::optional<DateTime> start_;
};

}  // namespace features::waiter
