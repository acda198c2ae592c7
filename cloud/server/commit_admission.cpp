/*
 * Keeps count of the commits waiting to be stored and refuses those past a bound that follows
 * measured throughput. A successful admit() takes a place, which must be given back exactly once,
 * by answered() or gaveUp(). answered() also feeds the rate behind the bound in all, and staged()
 * feeds the stage costs that mostPerStage() divides by. The counts and estimates are shared
 * between threads under one mutex.
 */
#include "cloud/server/commit_admission.h"

#include <algorithm>

namespace cloud::server {

namespace {
constexpr auto kWindow = std::chrono::milliseconds(100);
// A stage of fewer commits than this is mostly its round trips and sync: it measures what every
// stage costs whatever its size, and a lane always takes this many when they wait.
constexpr int kMeasuredStage = 4;
}

// Before the first measured window the rate is 0, so the bound is `least`. At 4000 answers a
// second and a 25 ms target it is 100.
int CommitAdmission::boundInAll() const {
    const double fit = perSecond_ * bounds_.targetWaitMs / 1000.0;
    return int(std::clamp(fit, double(bounds_.least), double(std::max(bounds_.least, bounds_.most))));
}

std::optional<Error> CommitAdmission::admit(const QString &holder) {
    std::lock_guard hold(mutex_);
    // The lookup creates an entry, so a refusal at zero removes it again: the table holds only
    // restaurants that have places.
    int &mine = waitingFor_[holder];
    if (mine >= bounds_.perRestaurant || waiting_ >= boundInAll()) {
        if (mine == 0) waitingFor_.remove(holder);
        ++refused_;
        return refusal();
    }
    ++mine;
    ++waiting_;
    return std::nullopt;
}

Error CommitAdmission::refusal() const {
    return Error(ErrorCode::Unavailable,
                 QStringLiteral("the server has more writes waiting than it can take now; the write is sent "
                                "again shortly"),
                 bounds_.retryAfterMs);
}

bool CommitAdmission::overdue(Clock::time_point admitted, Clock::time_point now) const {
    return now - admitted > std::chrono::milliseconds(bounds_.mostWaitMs);
}

void CommitAdmission::release(const QString &holder) {
    const auto it = waitingFor_.find(holder);
    if (it != waitingFor_.end() && --*it <= 0) waitingFor_.erase(it);
    waiting_ = std::max(0, waiting_ - 1);
}

void CommitAdmission::gaveUp(const QString &holder) {
    std::lock_guard hold(mutex_);
    release(holder);
    ++refused_;
}

void CommitAdmission::answered(const QString &holder) {
    std::lock_guard hold(mutex_);
    release(holder);
    ++answeredInWindow_;
    const auto now = Clock::now();
    const auto elapsed = now - windowStart_;
    if (elapsed < kWindow) return;
    // Divides by the time really elapsed, since a window ends only when an answer comes. With an
    // estimate of 1000, a rate of 2000 gives 1500, but a rate of 500 gives 950.
    const double rate = answeredInWindow_ / std::chrono::duration<double>(elapsed).count();
    // A quiet spell measures the load, not what the lanes can do: it only lowers the estimate slowly.
    const double weight = rate > perSecond_ ? 0.5 : 0.1;
    perSecond_ = perSecond_ == 0 ? rate : weight * rate + (1 - weight) * perSecond_;
    windowStart_ = now;
    answeredInWindow_ = 0;
}

void CommitAdmission::staged(int commits, Clock::duration took) {
    const double ms = std::chrono::duration<double, std::milli>(took).count();
    std::lock_guard hold(mutex_);
    const auto smooth = [](double &into, double sample) { into = into == 0 ? sample : 0.2 * sample + 0.8 * into; };
    if (commits < kMeasuredStage) {
        smooth(stageFixedMs_, ms);
        return;
    }
    // With a fixed cost of 4 ms, 40 commits in 12 ms give 0.2 ms each; mostPerStage() then allows
    // 75 for a 15 ms stage. The floor keeps the sample above zero, which would read as not
    // measured yet.
    smooth(stageMsPerCommit_, std::max(0.001, ms - stageFixedMs_) / commits);
}

int CommitAdmission::mostPerStage() const {
    std::lock_guard hold(mutex_);
    if (stageMsPerCommit_ <= 0) return std::max(1, bounds_.most);
    const double fit = bounds_.mostStageMs / stageMsPerCommit_;
    return int(std::clamp(fit, double(kMeasuredStage), double(std::max(kMeasuredStage, bounds_.most))));
}

qint64 CommitAdmission::refused() const {
    std::lock_guard hold(mutex_);
    return refused_;
}

int CommitAdmission::waiting() const {
    std::lock_guard hold(mutex_);
    return waiting_;
}

}  // namespace cloud::server
