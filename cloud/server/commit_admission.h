#pragma once

#include "cloud/value/error.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <mutex>
#include <optional>

namespace cloud::server {

// Places for commits waiting to be stored (queued for a commit lane or on one): a restaurant's
// own, and all together. A commit past either bound is refused at once as unavailable with a
// retry hint, and the device's queue sends it again: a queue that grows without end only makes
// every commit in it wait longer. The bound in all follows how fast the lanes answer: what they
// answer in `targetWaitMs`, between `least` and `most`. That bound is an estimate; a commit that
// has still waited `mostWaitMs` when a lane reaches it is refused then, so no accepted commit
// waits much past it whatever the lanes did meanwhile. A lane takes no more commits at once than
// add about `mostStageMs` to a stage, by what its stages took so far beyond what any stage takes
// (round trips, the sync): on a slow store one large stage would hold every commit of it well
// past the others' wait. Past the peak an accepted commit's answer takes about its wait plus
// its stage, so both are kept short; a stage's fixed cost on the local SQLite file is small
// beside its commits', so shorter stages store as many a second. On PostgreSQL a stage's round
// trips and its flush, shared with the other servers, cost more: shorter stages and a shorter
// queue there refused writes two servers could have stored (`forStore`). Safe from any thread.
class CommitAdmission {
public:
    struct Bounds {
        int perRestaurant = 32;
        int least = 16;
        int most = 4096;
        int targetWaitMs = 25;
        int mostWaitMs = 100;
        int mostStageMs = 15;
        int retryAfterMs = 250;  // the hint a refusal carries

        static Bounds forStore(bool postgres) {
            Bounds b;
            if (postgres) {
                b.targetWaitMs = 50;
                b.mostStageMs = 25;
            }
            return b;
        }
    };
    using Clock = std::chrono::steady_clock;
    explicit CommitAdmission(Bounds bounds) : bounds_(bounds) {}

    // Takes a place for one commit of `holder` (its restaurant); the refusal when none is free.
    std::optional<Error> admit(const QString &holder);
    // A commit of `holder` was answered: its place is free.
    void answered(const QString &holder);
    // A lane stored `commits` commits together in `took`.
    void staged(int commits, Clock::duration took);
    // How many commits a lane takes together now, at least a few.
    int mostPerStage() const;
    // Whether a commit admitted at `admitted` has waited too long to be stored now.
    bool overdue(Clock::time_point admitted, Clock::time_point now) const;
    // A commit of `holder` that waited too long was refused: its place is free, and it counts as
    // shed, not as an answer of the lanes.
    void gaveUp(const QString &holder);
    // The answer of a commit refused for now.
    Error refusal() const;
    // Commits refused so far.
    qint64 refused() const;
    // Commits holding a place now.
    int waiting() const;

private:
    int boundInAll() const;  // held
    void release(const QString &holder);  // held

    const Bounds bounds_;
    mutable std::mutex mutex_;
    QHash<QString, int> waitingFor_;
    int waiting_ = 0;
    qint64 refused_ = 0;
    // Commits answered a second, measured over short windows and smoothed.
    Clock::time_point windowStart_ = Clock::now();
    int answeredInWindow_ = 0;
    double perSecond_ = 0;
    // What a stage takes whatever its size, and each commit in it beyond that; smoothed, 0 before
    // the first.
    double stageFixedMs_ = 0;
    double stageMsPerCommit_ = 0;
};

}  // namespace cloud::server
