#pragma once

#include <QString>

#include <chrono>
#include <map>
#include <mutex>

namespace cloud::functions {

// What a server function's reads cost: the server charges them to the asking restaurant's
// read budget, as it charges what it sends to that restaurant's devices.
class ReadMeter {
public:
    virtual ~ReadMeter() = default;
    // Waits on the calling worker until `holder` may read again; fails with unavailable when
    // its budget does not come back in time.
    virtual void waitForRoom(const QString &holder) = 0;
    virtual void charge(const QString &holder, qint64 bytes, qint64 fields) = 0;
};

// How much of the store's time one restaurant's figure work may take: all of its questions
// together hold the store at most a fifth of the time, one page at a time, so four questions
// at once slow the other restaurants no more than one does.
class FigurePace {
public:
    static constexpr int kRestPerBusy = 4;

    // Waits until `holder`'s next page may go, and marks it going.
    void waitTurn(const QString &holder);
    // `holder`'s page is done; it held the store for `took`.
    void done(const QString &holder, std::chrono::nanoseconds took);

private:
    struct Lane {
        bool busy = false;
        std::chrono::steady_clock::time_point next;
    };
    std::mutex mutex_;
    std::map<QString, Lane> lanes_;
};

// Who pays for a question's reads and how they are paced; with neither, pages go back to back.
struct FigureReads {
    QString holder;  // the asking restaurant (its owner's uid)
    FigurePace *pace = nullptr;
    ReadMeter *meter = nullptr;
};

}  // namespace cloud::functions
