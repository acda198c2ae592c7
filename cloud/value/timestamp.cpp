/*
 * Converts between microsecond counts and the seconds and nanoseconds pair.
 */
#include "cloud/value/timestamp.h"

#include "core/utils/clock.h"

namespace cloud {

namespace {
// Rounds down, keeping nanoseconds non-negative before 1970: -1 microsecond becomes -1 s and
// 999,999,000 ns.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
}  // namespace

Timestamp Timestamp::fromMicros(int64_t micros) {
    const int64_t s = floorDiv(micros, 1000000);
    return Timestamp{s, static_cast<int32_t>((micros - s * 1000000) * 1000)};
}

Timestamp Timestamp::now() { return fromMicros(Clock::instance().nowMicros()); }

int64_t Timestamp::toMillis() const { return seconds * 1000 + nanoseconds / 1000000; }

}  // namespace cloud
