#include "cloud/server/commit_admission.h"

#include <algorithm>

namespace cloud::server {

namespace {
// A stage of fewer commits than this is mostly its round trips and sync: it measures what every
// stage costs whatever its size, and a lane always takes this many when they wait.
constexpr int kMeasuredStage = 4;
// However slow the lanes have been, a commit this fresh (a share of their time) is still stored:
// a store that got slow only shows it is fast again by storing something.
constexpr double kLeastWaitShare = 0.25;

double msOf(CommitAdmission::Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
}

double CommitAdmission::storedInMs(int commits) const {
    const int perLane = (commits + lanes_ - 1) / lanes_;
    return perLane * msPerStored_;
}

double CommitAdmission::stageMs(int commits) const {
    return stageFixedMs_ + std::max(0, commits) * stageMsPerCommit_;
}

std::optional<Error> CommitAdmission::admit(const QString &holder, Clock::time_point received) {
    std::lock_guard hold(mutex_);
    int &mine = waitingFor_[holder];
    // While a lane is free one is always taken: the lanes' pace is learnt only from what they store.
    const bool tooLate =
        waiting_ >= lanes_ && msOf(Clock::now() - received) + storedInMs(waiting_ + 1) > lanesMs();
    if (mine >= bounds_.perRestaurant || waiting_ >= bounds_.most || tooLate) {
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

CommitAdmission::Clock::duration CommitAdmission::mostWait(int group) const {
    std::lock_guard hold(mutex_);
    const double ms = std::max(lanesMs() - stageMs(group), kLeastWaitShare * lanesMs());
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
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
}

void CommitAdmission::staged(int commits, Clock::duration took) {
    if (commits <= 0) return;
    const double ms = msOf(took);
    std::lock_guard hold(mutex_);
    const auto smooth = [](double &into, double sample) { into = into == 0 ? sample : 0.2 * sample + 0.8 * into; };
    // Every stage tells what a commit costs at the sizes the lanes take now, the fixed cost shared.
    smooth(msPerStored_, std::max(0.001, ms / commits));
    if (commits < kMeasuredStage) {
        smooth(stageFixedMs_, ms);
        return;
    }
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
