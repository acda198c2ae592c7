#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace cloud::engine {

// Copies what an SQLite file's write-ahead log holds back into the file, every little while, on
// a thread and connection of its own. The writer then never does it inside a commit (where it
// would hold every other commit through a write and sync of the file), and the log stays short.
// Durability is the log's: a commit is on disk once its log is synced, whenever it is copied.
class WalCheckpointer {
public:
    explicit WalCheckpointer(QString filePath);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer &) = delete;
    WalCheckpointer &operator=(const WalCheckpointer &) = delete;

private:
    void run();

    const QString filePath_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace cloud::engine
