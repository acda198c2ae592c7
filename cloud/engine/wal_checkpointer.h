#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace cloud::engine {

// Copies what an SQLite file's write-ahead log holds back into the file, every little while, on
// a thread and connection of its own. The writer then never does it inside a commit (where it
// would hold every other commit through a write and sync of the file), and the log stays short.
// Durability is the log's: a commit is on disk once its log is synced, whenever it is copied.
//
// Under steady commits a copy seldom ends between two of them, and only then does the next
// commit start the log over; until then every commit appends to a growing file, and a sync that
// grows a file costs more than one that overwrites it. So once the log holds more than
// `restartAboveFrames`, this thread stands aside and the writer copies the rest itself, between
// two commits (`restartWanted`, `writerCopied`): its next commit starts the log over.
class WalCheckpointer {
public:
    static constexpr qint64 kRestartAboveFrames = 4096;  // 16 MiB of 4 KiB pages

    explicit WalCheckpointer(QString filePath, qint64 restartAboveFrames = kRestartAboveFrames);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer &) = delete;
    WalCheckpointer &operator=(const WalCheckpointer &) = delete;

    bool restartWanted() const { return restartWanted_.load(std::memory_order_acquire); }
    // The writer had its try: copies here go on.
    void writerCopied() { restartWanted_.store(false, std::memory_order_release); }

private:
    void run();

    const QString filePath_;
    const qint64 restartAboveFrames_;
    std::atomic<bool> restartWanted_{false};
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace cloud::engine
