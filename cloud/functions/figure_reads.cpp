/*
 * Spaces out the page reads of each holder. waitTurn claims the holder's lane and done frees it
 * and sets the earliest next start, so every waitTurn needs its done, or that holder waits
 * forever.
 */
#include "cloud/functions/figure_reads.h"

#include <thread>

namespace cloud::functions {

void FigurePace::waitTurn(const QString &holder) {
    while (true) {
        std::chrono::steady_clock::time_point until;
        {
            std::lock_guard lock(mutex_);
            Lane &lane = lanes_[holder];
            const auto now = std::chrono::steady_clock::now();
            if (!lane.busy && now >= lane.next) {
                lane.busy = true;
                return;
            }
            // A page of another question under way: look again shortly.
            until = lane.busy ? now + std::chrono::milliseconds(1) : lane.next;
        }
        // Sleeps with the mutex released, so done and other holders can get in.
        std::this_thread::sleep_until(until);
    }
}

void FigurePace::done(const QString &holder, std::chrono::nanoseconds took) {
    std::lock_guard lock(mutex_);
    Lane &lane = lanes_[holder];
    lane.busy = false;
    // A page that took 10 ms is followed by 40 ms of rest.
    lane.next = std::chrono::steady_clock::now() + took * kRestPerBusy;
}

}  // namespace cloud::functions
