#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <utility>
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

// A file's bytes mapped read-only (nothing copied, nothing kept resident once it goes).
class FileView {
public:
    FileView() = default;
    FileView(const char *data, uint64_t size) : data_(data), size_(size) {}
    ~FileView();
    FileView(FileView &&other) noexcept : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    FileView &operator=(FileView &&other) noexcept;
    FileView(const FileView &) = delete;
    FileView &operator=(const FileView &) = delete;

    const char *data() const { return data_; }
    uint64_t size() const { return size_; }

private:
    const char *data_ = nullptr;
    uint64_t size_ = 0;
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
    FileView open();
    // The file's bytes as they stand.
    FileView view() const;
    // The bytes of one frame, read from the file as it stands.
    QByteArray read(FrameSpan span) const;
    // Cuts the file to `length` (a damaged tail, a clear).
    void cut(uint64_t length);
    // Writes `bytes` (the file as read at open) beside the box as "<name>.box.damaged-<local
    // time>", flushed to the disk, and returns its path; FileError when it cannot.
    QString keepDamagedCopy(const char *bytes, uint64_t size);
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
