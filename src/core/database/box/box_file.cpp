/*
 * Keeps one box on disk through plain POSIX descriptors. `open()` comes first: it takes the lock,
 * settles a leftover compaction file and sets `writePosition_` from the file's size, and views,
 * reads and appends are measured against that position. Data is written at explicit offsets, and
 * `append()` and `cut()` move the position only once the flush has succeeded. `compact()` builds a
 * second file, renames it over the box and opens the result afresh.
 */
#include "core/database/box/box_file.h"

#include "core/utils/kept_copy.h"
#include "core/utils/log.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace box {

namespace {

// The default `error` is read where `fail()` is called, before the message is built. A caller that
// makes other system calls in between has to save errno first and pass it in.
[[noreturn]] void fail(const QString &what, const QString &path, int error = errno) {
    throw FileError(what.toStdString() + " " + path.toStdString() + ": " + std::strerror(error));
}

QByteArray native(const QString &path) {
    return QFile::encodeName(path);
}

bool exists(const QString &path) {
    struct stat st;
    return ::stat(native(path).constData(), &st) == 0;
}

// Makes a rename or a new file in `folder` survive a power cut.
void syncFolder(const QString &folder) {
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: a folder that cannot be opened or flushed raises no error.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// `pwrite` may take fewer bytes than asked, so the loop goes on from where it stopped: of 10 bytes
// at offset 100, 4 written leave 6 for offset 104. An interrupted call is simply repeated.
void writeAll(int fd, const char *data, std::size_t size, uint64_t at, const QString &path) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, off_t(at));
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("Cannot write", path);
        }
        data += n;
        size -= std::size_t(n);
        at += uint64_t(n);
    }
}

}  // namespace

FileView::~FileView() {
    if (data_) ::munmap(const_cast<char *>(data_), std::size_t(size_));
}

// The mapping held so far is released before the other one is taken over. The self-check keeps `a
// = std::move(a)` from unmapping its own bytes.
FileView &FileView::operator=(FileView &&other) noexcept {
    if (this != &other) {
        if (data_) ::munmap(const_cast<char *>(data_), std::size_t(size_));
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

BoxFile::BoxFile(const QString &folder, const QString &name)
    : folder_(folder),
      boxPath_(folder + '/' + name + kExtension),
      compactionPath_(folder + '/' + name + kCompactionExtension),
      lockPath_(folder + '/' + name + kLockExtension) {}

BoxFile::~BoxFile() {
    close();
}

FileView BoxFile::open() {
    QDir().mkpath(folder_);
    // The lock comes first so that an open that will fail never touches another process's files.
    lockFd_ = ::open(native(lockPath_).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (lockFd_ < 0) fail("Cannot open the lock file", lockPath_);
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, since closing the handle may overwrite errno.
        const int error = errno;
        ::close(lockFd_);
        // With no lock handle set, `close()` will not delete a lock file that belongs to the
        // process holding it.
        lockFd_ = -1;
        if (error == EWOULDBLOCK) {
            throw LockHeldError("The box is in use by another process (lock held on " + lockPath_.toStdString() + ")");
        }
        fail("Cannot lock", lockPath_, error);
    }

    // A compaction file beside a box means the rename never took place: the box is still complete
    // and the copy may be partial, so the copy goes. A compaction file alone takes the box's
    // place.
    const bool haveBox = exists(boxPath_);
    if (exists(compactionPath_)) {
        if (haveBox) {
            ::unlink(native(compactionPath_).constData());
        } else {
            logLine(QStringLiteral("Restoring compacted file."));
            if (::rename(native(compactionPath_).constData(), native(boxPath_).constData()) != 0) {
                fail("Cannot restore the compacted file", compactionPath_);
            }
            syncFolder(folder_);
        }
    }
    openBoxHandle();
    return view();
}

FileView BoxFile::view() const {
    // `mmap` refuses a length of zero, so an empty box gives an empty view with a null pointer.
    if (writePosition_ == 0) return {};
    // Mapped, not read: the pages come straight from the page cache and leave with the view.
    void *at = ::mmap(nullptr, std::size_t(writePosition_), PROT_READ, MAP_PRIVATE, fd_, 0);
    if (at == MAP_FAILED) fail("Cannot read", boxPath_);
    return FileView(static_cast<const char *>(at), writePosition_);
}

QByteArray BoxFile::read(FrameSpan span) const {
    // Bytes past the write position are not part of the box, even if a failed append left some
    // there.
    if (span.offset + span.length > writePosition_) throw FileError("A frame lies past the end of " + boxPath_.toStdString());
    QByteArray bytes(qsizetype(span.length), Qt::Uninitialized);
    uint64_t done = 0;
    while (done < span.length) {
        const ssize_t n = ::pread(fd_, bytes.data() + done, span.length - done, off_t(span.offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("Cannot read", boxPath_);
        done += uint64_t(n);
    }
    return bytes;
}

// Also used after a compaction, when the name leads to a new file and the old size no longer
// holds.
void BoxFile::openBoxHandle() {
    // Asked before the open, because O_CREAT makes the file exist either way.
    const bool created = !exists(boxPath_);
    fd_ = ::open(native(boxPath_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) fail("Cannot open", boxPath_);
    if (created) syncFolder(folder_);  // a new box's first write must not lose the file itself
    struct stat st;
    if (::fstat(fd_, &st) != 0) fail("Cannot read the size of", boxPath_);
    writePosition_ = uint64_t(st.st_size);
}

// Touching pages of an earlier view that lie wholly past the new end raises SIGBUS, so such a view
// must not be read beyond `length` afterwards.
void BoxFile::cut(uint64_t length) {
    if (::ftruncate(fd_, off_t(length)) != 0 || ::fdatasync(fd_) != 0) fail("Cannot cut", boxPath_);
    writePosition_ = length;
}

// Has to run before the cut when `bytes` come from a view of this box, since the cut takes the
// tail away from the mapping too.
QString BoxFile::keepDamagedCopy(const char *bytes, uint64_t size) {
    const QString copy = keptCopyPath(boxPath_, QStringLiteral("damaged"));
    // O_EXCL makes the open fail rather than overwrite a copy kept earlier.
    const int fd = ::open(native(copy).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) fail("Cannot keep a copy of the damaged box as", copy);
    try {
        writeAll(fd, bytes, std::size_t(size), 0, copy);
        if (::fsync(fd) != 0) fail("Cannot flush", copy);
    } catch (...) {
        ::close(fd);
        ::unlink(native(copy).constData());
        throw;
    }
    ::close(fd);
    syncFolder(folder_);
    return copy;
}

void BoxFile::append(const QByteArray &bytes) {
    const uint64_t start = writePosition_;
    try {
        // `writePosition_` still holds the old end here, so after a failure the next append starts
        // at the same place.
        writeAll(fd_, bytes.constData(), std::size_t(bytes.size()), start, boxPath_);
        if (::fdatasync(fd_) != 0) fail("Cannot flush", boxPath_);
    } catch (const FileError &) {
        // A partial append must not survive to be read back at the next open.
        if (::ftruncate(fd_, off_t(start)) == 0) ::fdatasync(fd_);
        throw;
    }
    writePosition_ = start + uint64_t(bytes.size());
}

// Gathers frames into chunks so that many small frames cost few writes. A frame may span chunks:
// with an empty chunk, a frame of 100,000 bytes fills and flushes 64,000, and the other 36,000
// wait for the next frames or the final flush.
void BoxFile::copyFrames(int target, const std::vector<FrameSpan> &frames) {
    QByteArray chunk;
    chunk.reserve(qsizetype(kCompactionChunk));
    uint64_t written = 0;
    auto flushChunk = [&] {
        writeAll(target, chunk.constData(), std::size_t(chunk.size()), written, compactionPath_);
        written += uint64_t(chunk.size());
        chunk.clear();
    };
    for (const FrameSpan &frame : frames) {
        uint64_t at = frame.offset;
        uint64_t left = frame.length;
        while (left > 0) {
            const std::size_t room = kCompactionChunk - std::size_t(chunk.size());
            const std::size_t n = std::size_t(std::min<uint64_t>(left, room));
            const qsizetype had = chunk.size();
            chunk.resize(had + qsizetype(n));
            const ssize_t got = ::pread(fd_, chunk.data() + had, n, off_t(at));
            if (got < 0 && errno == EINTR) {
                // Takes back the room added for this read; otherwise the retry would leave a gap
                // of unread bytes in the chunk.
                chunk.resize(had);
                continue;
            }
            if (got < 0) fail("Cannot read", boxPath_);
            // A short read counts as the end of the file: the span claims bytes the box does not
            // have, and the compaction is given up with the box untouched.
            if (std::size_t(got) != n) throw FileError("Could not compact box: Unexpected EOF.");
            at += n;
            left -= n;
            if (std::size_t(chunk.size()) == kCompactionChunk) flushChunk();
        }
    }
    if (!chunk.isEmpty()) flushChunk();
}

void BoxFile::compact(const std::vector<FrameSpan> &frames) {
    const int target = ::open(native(compactionPath_).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (target < 0) fail("Cannot open", compactionPath_);
    try {
        copyFrames(target, frames);
        // The data must be on the disk before the rename, or a power cut could leave the box's
        // name on an incomplete file.
        if (::fsync(target) != 0) fail("Cannot flush", compactionPath_);
    } catch (...) {
        ::close(target);
        // The partial file may stay: the next compaction truncates it, and the next open deletes
        // it because the box is there.
        throw;
    }
    ::close(target);

    ::close(fd_);
    // The old handle would go on referring to the replaced file, so it is dropped and the box is
    // opened again by name.
    fd_ = -1;
    const bool renamed = ::rename(native(compactionPath_).constData(), native(boxPath_).constData()) == 0;
    const int renameError = errno;
    syncFolder(folder_);
    openBoxHandle();
    // Reported only after reopening, so the object goes on with the old box when the rename
    // failed. The error was saved because the calls in between can change errno.
    if (!renamed) fail("Cannot replace the box file with", compactionPath_, renameError);
}

// Handles are reset to -1, so a second call, such as the destructor's after an explicit close,
// does nothing.
void BoxFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (lockFd_ >= 0) {
        ::unlink(native(lockPath_).constData());
        ::close(lockFd_);
    }
    lockFd_ = -1;
}

}  // namespace box
