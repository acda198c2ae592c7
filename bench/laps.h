#pragma once

// A benchmark's timed laps: the first (cold) one apart, and the warm ones' minimum, median and
// maximum, put beside the mean the library prints. Use with UseManualTime().

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace bench {

class Laps {
public:
    explicit Laps(benchmark::State &state) : state_(state) {}
    ~Laps() { report(); }

    void start() { timer_.start(); }
    // Ends the lap started last inside the benchmark's loop and hands its time to the library.
    // The first lap is the cold one unless one was taken before the loop.
    double stop() {
        const double ms = elapsed();
        state_.SetIterationTime(ms / 1e3);
        keep(ms);
        return ms;
    }
    // Ends a lap taken before the loop (a first build the loop then repeats warm): the cold one.
    double stopCold() {
        const double ms = elapsed();
        cold_ = ms;
        return ms;
    }

private:
    double elapsed() const { return double(timer_.nsecsElapsed()) / 1e6; }
    void keep(double ms) {
        if (cold_ < 0)
            cold_ = ms;
        else
            warm_.push_back(ms);
    }
    void report() {
        if (cold_ >= 0) state_.counters["cold_ms"] = cold_;
        if (warm_.empty()) return;
        std::sort(warm_.begin(), warm_.end());
        state_.counters["min_ms"] = warm_.front();
        state_.counters["median_ms"] = warm_[warm_.size() / 2];
        state_.counters["max_ms"] = warm_.back();
    }

    benchmark::State &state_;
    QElapsedTimer timer_;
    double cold_ = -1;
    std::vector<double> warm_;
};

}  // namespace bench
