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
// every commit in it wait longer.
//
// An accepted write should be answered within `answerWithinMs` as its device sees it; `tripMs` of
// that is kept for its way to the lanes and back (the I/O threads, the network, the device's own
// loop), which leaves the lanes the rest to store it, counted from when its message was read. A
// commit is refused on arrival when the lanes would not store it in that time: the commits ahead
// of it, shared over the lanes, at what a commit has cost the lanes' stages lately. One that has
// waited so long when a lane reaches it that the lane's stage would end past that time is refused
// then. A lane takes no more commits at once than add about `mostStageMs` to a stage, by what its
// stages took so far beyond what any stage takes (round trips, the sync): on a slow store one
// large stage would hold every commit of it well past the others' wait. Safe from any thread.
class CommitAdmission {
public:
    struct Bounds {
        int perRestaurant = 32;
        int most = 4096;  // in all, whatever the lanes' pace
        int answerWithinMs = 100;
        int tripMs = 50;
        int mostStageMs = 25;
        int retryAfterMs = 250;  // the hint a refusal carries
    };
    using Clock = std::chrono::steady_clock;
    // `lanes`: the commit lanes that store commits side by side.
    explicit CommitAdmission(Bounds bounds, int lanes = 1) : bounds_(bounds), lanes_(std::max(1, lanes)) {}

    // Takes a place for one commit of `holder` (its restaurant) whose message was read at
    // `received`; the refusal when none is free or the lanes would not store it in time.
    std::optional<Error> admit(const QString &holder, Clock::time_point received = Clock::now());
    // A commit of `holder` was answered: its place is free.
    void answered(const QString &holder);
    // A lane stored `commits` commits together in `took`.
    void staged(int commits, Clock::duration took);
    // How many commits a lane takes together now, at least a few.
    int mostPerStage() const;
    // How long a commit may have waited, since its message was read, when a lane takes it among
    // `group` commits: what is left of the lanes' time once the stage is counted, never less
    // than a share of it (a slow store still stores what comes fresh).
    Clock::duration mostWait(int group) const;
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
    double lanesMs() const { return std::max(0, bounds_.answerWithinMs - bounds_.tripMs); }
    double storedInMs(int commits) const;  // held: how long the lanes take to store so many
    double stageMs(int commits) const;     // held: what one stage of so many takes
    void release(const QString &holder);   // held

    const Bounds bounds_;
    const int lanes_;
    mutable std::mutex mutex_;
    QHash<QString, int> waitingFor_;
    int waiting_ = 0;
    qint64 refused_ = 0;
    // What a stage takes whatever its size, each commit in it beyond that, and a commit's share of
    // a whole stage; smoothed, 0 before the first.
    double stageFixedMs_ = 0;
    double stageMsPerCommit_ = 0;
    double msPerStored_ = 0;
};

}  // namespace cloud::server
