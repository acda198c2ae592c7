/*
 * Holds the single watcher, built on first use, and a flag that spares unwatched reads the call.
 */
#include "core/utils/restaurant_reads.h"

namespace utils {

namespace {
RestaurantReadWatcher &watcher() {
    static RestaurantReadWatcher installed;
    return installed;
}
}  // namespace

namespace detail {
bool restaurantReadsWatched = false;

void reportRestaurantRead(const char *what) {
    if (const RestaurantReadWatcher &w = watcher()) w(what);
}
}  // namespace detail

void watchRestaurantReads(RestaurantReadWatcher w) {
    // The flag is taken from w before the move empties it.
    detail::restaurantReadsWatched = static_cast<bool>(w);
    watcher() = std::move(w);
}

}  // namespace utils
