#pragma once

// Where restaurant data is read (a box of the restaurant, a path under its cloud root), the
// reader says so here. Nobody listens in a normal run; the provider walk of the tests listens to
// find the providers that hold one restaurant's data.

#include <functional>

namespace utils {

using RestaurantReadWatcher = std::function<void(const char *what)>;

// Installs the watcher (an empty function removes it). One at a time, on the UI thread.
void watchRestaurantReads(RestaurantReadWatcher watcher);

namespace detail {
extern bool restaurantReadsWatched;
void reportRestaurantRead(const char *what);
}  // namespace detail

// `what` names the kind of read ("box bills", "cloud root"); a string literal.
inline void noteRestaurantRead(const char *what) {
    if (detail::restaurantReadsWatched) detail::reportRestaurantRead(what);
}

}  // namespace utils
