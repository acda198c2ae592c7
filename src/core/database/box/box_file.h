#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace box {

// Where one frame lies in a box file.
struct FrameSpan {
    uint64_t offset = 0;
    uint32_t length = 0;
};

// A box cut back at open to its last whole frame: what was lost, and where the file as it was is kept.
struct BoxCut {
    QString box;
    uint64_t lostBytes = 0;
    QString keptCopy;  // "<name>.box.damaged-<local time>" beside the box
};

// A failure of the file itself (cannot open, lock held, write or flush failed).
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The lock is held by another process.
class LockHeldError : public FileError {
public:
    using FileError::FileError;
};

// The files of one box in its folder: "<name>.box" (the frames), "<name>.boxc" (only while a
// compaction runs or after one was interrupted) and "<name>.lock" (held while the box is open).
// Every append and cut is flushed to the disk before it returns.
class BoxFile {
public:
    static constexpr const char *kExtension = ".box";
    static constexpr const char *kCompactionExtension = ".boxc";
    static constexpr const char *kLockExtension = ".lock";
    static constexpr std::size_t kCompactionChunk = 64000;

    BoxFile(const QString &folder, const QString &name);
    ~BoxFile();
    BoxFile(const BoxFile &) = delete;
    BoxFile &operator=(const BoxFile &) = delete;

    // Takes the lock, settles an interrupted compaction, opens the box file and returns its bytes.
    QByteArray open();
    // Cuts the file to `length` (a damaged tail, a clear).
    void cut(uint64_t length);
    // Writes `bytes` (the file as read at open) beside the box as "<name>.box.damaged-<local
    // time>", flushed to the disk, and returns its path; FileError when it cannot.
    QString keepDamagedCopy(const QByteArray &bytes);
    // Appends at the write position. On failure the file is put back as it was and FileError thrown.
    void append(const QByteArray &bytes);
    // Rewrites the file with only `frames` (in offset order), byte for byte.
    void compact(const std::vector<FrameSpan> &frames);
    // Closes the handles and the lock and deletes the lock file.
    void close();

    uint64_t writePosition() const { return writePosition_; }
    const QString &boxPath() const { return boxPath_; }
    const QString &lockPath() const { return lockPath_; }

private:
    void openBoxHandle();
    void copyFrames(int target, const std::vector<FrameSpan> &frames);

    QString folder_;
    QString boxPath_;
    QString compactionPath_;
    QString lockPath_;
    int fd_ = -1;
    int lockFd_ = -1;
    uint64_t writePosition_ = 0;
};

}  // namespace box
