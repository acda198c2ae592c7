#include "cloud/server/frame_socket.h"

#include "cloud/server/proxy_gate.h"
#include "core/utils/log.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cstring>

#include <sys/socket.h>
#include <sys/uio.h>

namespace cloud::server {

namespace {

// What one turn of the event loop reads from a connection, and what it lets pile up in the
// socket's own buffers; the rest waits for the next turn (and, unread, in the kernel).
constexpr qint64 kReadPerTurn = 256 * 1024;
constexpr qint64 kSocketReadBuffer = 1024 * 1024;
constexpr qint64 kStepGrowthBytes = 256 * 1024;
constexpr qint64 kWriteSlice = 64 * 1024;
constexpr qint64 kWriteLowWater = 64 * 1024;
// A close sent and not answered (or a queue that never drains before it): the connection is cut.
constexpr int kCloseWaitMs = 5000;

enum Opcode : quint8 {
    kContinuation = 0x0,
    kText = 0x1,
    kBinary = 0x2,
    kClose = 0x8,
    kPing = 0x9,
    kPong = 0xA,
};

// Payload bytes `phase` on of a frame masked with `mask`, unmasked in place a word at a time.
void unmask(char *data, qint64 size, const quint8 mask[4], qint64 phase) {
    quint8 pattern[8];
    for (int i = 0; i < 8; ++i) pattern[i] = mask[(phase + i) & 3];
    quint64 word;
    std::memcpy(&word, pattern, sizeof word);
    qint64 i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 v;
        std::memcpy(&v, data + i, sizeof v);
        v ^= word;
        std::memcpy(data + i, &v, sizeof v);
    }
    for (; i < size; ++i) data[i] = char(quint8(data[i]) ^ pattern[i & 7]);
}

// A server frame's head (servers never mask) for a payload of `size` bytes.
QByteArray frameHead(quint8 opcode, qint64 size) {
    QByteArray head;
    head.append(char(0x80 | opcode));
    if (size < 126) {
        head.append(char(size));
    } else if (size <= 0xFFFF) {
        head.append(char(126));
        head.append(char(size >> 8));
        head.append(char(size & 0xFF));
    } else {
        head.append(char(127));
        for (int shift = 56; shift >= 0; shift -= 8) head.append(char((quint64(size) >> shift) & 0xFF));
    }
    return head;
}

QByteArray closePayload(quint16 code, const QString &reason) {
    QByteArray payload;
    payload.append(char(code >> 8));
    payload.append(char(code & 0xFF));
    // A control frame's payload is at most 125 bytes; the reason is cut on a character.
    QString text = reason;
    while (text.toUtf8().size() > 123) text.chop(1);
    payload.append(text.toUtf8());
    return payload;
}

}  // namespace

FrameSocket::FrameSocket(QTcpSocket *socket) : socket_(socket) {
    socket_->setParent(this);
    socket_->setReadBufferSize(kSocketReadBuffer);
    // An answer or change is one small frame: held back behind one the device has not yet
    // acknowledged, it would wait for the device's delayed acknowledgement (40 ms and more).
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    closeTimer_ = new QTimer(this);
    closeTimer_->setSingleShot(true);
    connect(closeTimer_, &QTimer::timeout, this, [this] { abort(); });
    connect(socket_, &QTcpSocket::readyRead, this, [this] { readSome(); });
    const auto drained = [this] {
        writeSome();
        if (handlers_.drained && !finished_) handlers_.drained();
    };
    connect(socket_, &QTcpSocket::bytesWritten, this, drained);
    // Over TLS what was encrypted waits in the socket beneath until the network takes it.
    tls_ = qobject_cast<QSslSocket *>(socket_);
    if (tls_) connect(tls_, &QSslSocket::encryptedBytesWritten, this, drained);
    connect(socket_, &QTcpSocket::disconnected, this, [this] { finish(); });
    if (socket_->state() != QAbstractSocket::ConnectedState) {
        QMetaObject::invokeMethod(
            this, [this] { finish(); }, Qt::QueuedConnection);
        return;
    }
    // Frames sent right behind the upgrade are read once the owner is ready for them.
    QMetaObject::invokeMethod(
        this, [this] { readSome(); }, Qt::QueuedConnection);
}

FrameSocket::~FrameSocket() {
    socket_->disconnect(this);
    finished_ = true;
    socket_->abort();
}

bool FrameSocket::isOpen() const {
    return !finished_ && !closeSent_ && socket_->state() == QAbstractSocket::ConnectedState;
}

QString FrameSocket::peerAddress() const {
    return deviceAddress(*socket_);
}

quint16 FrameSocket::peerPort() const {
    return devicePort(*socket_);
}

qint64 FrameSocket::socketBacklog() const {
    return socket_->bytesToWrite() + (tls_ ? tls_->encryptedBytesToWrite() : 0);
}

qint64 FrameSocket::bytesToWrite() const {
    if (finished_) return 0;
    return queuedBytes_ + socketBacklog();
}

void FrameSocket::send(const QByteArray &message) {
    if (!isOpen()) return;
    queue(Frame{frameHead(kBinary, message.size()), message}, false);
}

void FrameSocket::queue(Frame frame, bool control) {
    queuedBytes_ += frame.size();
    (control ? controls_ : frames_).push_back(std::move(frame));
    writeSome();
}

qint64 FrameSocket::writeDirect() {
    // Only while the socket holds nothing of ours (the order stays), and never over TLS.
    if (tls_ || socket_->bytesToWrite() > 0) return 0;
    const qintptr fd = socket_->socketDescriptor();
    if (fd < 0) return 0;
    // The rest of the frame, its head and a slice of its payload, then whole frames queued
    // behind it (controls first, as takeNext() takes them) while the slice has room.
    constexpr int kMostParts = 32;
    iovec parts[kMostParts];
    int count = 0;
    qint64 room = kWriteSlice;
    const auto add = [&](const QByteArray &bytes, qint64 from) {
        const qint64 n = std::min(room, bytes.size() - from);
        if (n <= 0) return;
        parts[count++] = {const_cast<char *>(bytes.constData()) + from, size_t(n)};
        room -= n;
    };
    const qint64 headSize = writing_.head.size();
    if (written_ < headSize) add(writing_.head, written_);
    add(writing_.payload, std::max<qint64>(0, written_ - headSize));
    for (const std::deque<Frame> *queue : {&controls_, &frames_})
        for (const Frame &f : *queue) {
            if (room < f.size() || count + 2 > kMostParts) break;
            add(f.head, 0);
            add(f.payload, 0);
        }
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = size_t(count);
    const ssize_t n = ::sendmsg(int(fd), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    return n > 0 ? qint64(n) : 0;  // a full or broken socket: the socket's own write finds out
}

bool FrameSocket::takeNext() {
    std::deque<Frame> &next = controls_.empty() ? frames_ : controls_;
    if (next.empty()) return false;
    writing_ = std::move(next.front());
    next.pop_front();
    written_ = 0;
    return true;
}

void FrameSocket::release() {
    if (held_ > 0 && --held_ == 0) writeSome();
}

void FrameSocket::writeSome() {
    if (finished_ || held_ > 0) return;
    // A slice at a time while the socket holds little: the rest waits for it to drain.
    while (socketBacklog() < kWriteLowWater) {
        if (written_ == writing_.size() && !takeNext()) break;
        qint64 took = writeDirect();
        if (took == 0) {
            const qint64 headSize = writing_.head.size();
            const QByteArray &part = written_ < headSize ? writing_.head : writing_.payload;
            const qint64 at = written_ < headSize ? written_ : written_ - headSize;
            took = socket_->write(part.constData() + at, std::min(kWriteSlice, part.size() - at));
        }
        if (took <= 0) {
            abort();
            return;
        }
        queuedBytes_ -= took;
        // What went beyond the frame being written finished the frames queued behind it.
        for (qint64 left = took;;) {
            const qint64 here = std::min(left, writing_.size() - written_);
            written_ += here;
            left -= here;
            if (left == 0 || !takeNext()) break;
        }
    }
    if (written_ == writing_.size()) {
        writing_ = {};
        written_ = 0;
        // All sent after a close both ways, or after a close that ends a broken stream: the
        // server ends the connection.
        if (frames_.empty() && controls_.empty() && closeSent_ && (closeReceived_ || reading_ == Reading::Dropping))
            socket_->disconnectFromHost();
    }
}

void FrameSocket::dropUnsent() {
    for (const Frame &f : frames_) queuedBytes_ -= f.size();
    frames_.clear();
}

void FrameSocket::sendClose(quint16 code, const QString &reason) {
    if (closeSent_ || finished_) return;
    closeSent_ = true;
    if (reading_ == Reading::Frames) reading_ = Reading::Discarding;
    closeTimer_->start(kCloseWaitMs);
    // After every message queued before it.
    const QByteArray payload = closePayload(code, reason);
    queue(Frame{frameHead(kClose, payload.size()), payload}, false);
}

void FrameSocket::close(quint16 code, const QString &reason) {
    sendClose(code, reason);
}

void FrameSocket::fail(quint16 code, const QString &reason) {
    logLine(QStringLiteral("[cloud-server] connection from %1:%2 closed: %3")
                .arg(peerAddress())
                .arg(peerPort())
                .arg(reason));
    reading_ = Reading::Dropping;
    message_.clear();
    messageOpcode_ = 0;
    inFrame_ = false;
    sendClose(code, reason);
    writeSome();
}

void FrameSocket::abort() {
    if (finished_) return;
    // The queue goes in finish(): run from inside this by the socket's disconnected, or below.
    socket_->abort();
    finish();
}

void FrameSocket::finish() {
    if (finished_) return;
    finished_ = true;
    closeTimer_->stop();
    frames_.clear();
    controls_.clear();
    writing_ = {};
    written_ = 0;
    queuedBytes_ = 0;
    message_.clear();
    if (auto closed = std::exchange(handlers_.closed, {})) closed();
}

void FrameSocket::readSome() {
    readScheduled_ = false;
    qint64 used = 0;
    while (!finished_ && used < kReadPerTurn && socket_->bytesAvailable() > 0) {
        if (reading_ == Reading::Dropping) {
            used += socket_->skip(std::min(kReadPerTurn - used, socket_->bytesAvailable()));
            continue;
        }
        if (!inFrame_) {
            if (!readHeader()) {
                if (reading_ == Reading::Dropping) continue;  // refused: the rest is dropped
                break;                                        // not whole yet
            }
            used += 2;
        }
        const qint64 took = readPayload(kReadPerTurn - used);
        used += took;
        if (left_ == 0)
            endFrame();
        else if (took == 0)
            break;
    }
    // The rest of what came waits for the next turn, so other connections go meanwhile.
    if (!finished_ && !readScheduled_ && used >= kReadPerTurn && socket_->bytesAvailable() > 0) {
        readScheduled_ = true;
        QMetaObject::invokeMethod(
            this, [this] { readSome(); }, Qt::QueuedConnection);
    }
}

bool FrameSocket::readHeader() {
    char head[14];
    const qint64 have = socket_->peek(head, sizeof head);
    if (have < 2) return false;
    const quint8 b0 = quint8(head[0]), b1 = quint8(head[1]);
    const quint8 opcode = b0 & 0x0F;
    const bool fin = b0 & 0x80;
    const bool isControl = opcode & 0x08;
    const quint8 length7 = b1 & 0x7F;
    // What the first two bytes tell is checked before the rest is waited for.
    if (b0 & 0x70) {
        fail(kProtocolError, QStringLiteral("reserved bits set"));
        return false;
    }
    if (opcode != kContinuation && opcode != kText && opcode != kBinary && opcode != kClose && opcode != kPing &&
        opcode != kPong) {
        fail(kProtocolError, QStringLiteral("unknown opcode"));
        return false;
    }
    if (!(b1 & 0x80)) {
        fail(kProtocolError, QStringLiteral("unmasked frame"));
        return false;
    }
    if (isControl && (!fin || length7 > 125)) {
        fail(kProtocolError, QStringLiteral("bad control frame"));
        return false;
    }
    if (opcode == kContinuation && messageOpcode_ == 0) {
        fail(kProtocolError, QStringLiteral("continuation without a message"));
        return false;
    }
    if ((opcode == kText || opcode == kBinary) && messageOpcode_ != 0) {
        fail(kProtocolError, QStringLiteral("a message inside another"));
        return false;
    }
    const qint64 headSize = 2 + (length7 == 126 ? 2 : length7 == 127 ? 8 : 0) + 4;
    if (have < headSize) return false;
    qint64 length = length7;
    if (length7 == 126) length = qFromBigEndian<quint16>(head + 2);
    if (length7 == 127) {
        const quint64 wide = qFromBigEndian<quint64>(head + 2);
        if (wide >> 63) {
            fail(kProtocolError, QStringLiteral("bad frame length"));
            return false;
        }
        length = qint64(wide);
    }
    socket_->skip(headSize);
    inFrame_ = true;
    opcode_ = opcode;
    fin_ = fin;
    std::memcpy(mask_, head + headSize - 4, 4);
    left_ = length;
    phase_ = 0;
    if (isControl) {
        controlPayload_.clear();
        controlPayload_.reserve(length);
        return true;
    }
    if (reading_ == Reading::Discarding) {
        // Closing: its payload is dropped as it comes.
        if (opcode != kContinuation) messageOpcode_ = opcode;
        return true;
    }
    if (opcode == kText) {
        messageOpcode_ = opcode;
        reading_ = Reading::Discarding;
        if (handlers_.text) handlers_.text();
        return !finished_;
    }
    // The limit and the budget are checked before a byte of the payload is taken.
    if (message_.size() + length > maxMessageBytes_) {
        fail(kTooBig, QStringLiteral("message too big"));
        inFrame_ = false;
        return false;
    }
    if (opcode == kBinary) {
        messageOpcode_ = opcode;
        if (handlers_.begins && !handlers_.begins()) {
            if (!finished_ && reading_ == Reading::Frames) reading_ = Reading::Discarding;
            return !finished_;
        }
    }
    // A message in many frames grows by doubling up to 256 KiB, then to the limit at once: it is
    // copied at most once past that size, never megabytes at a time on the loop. Room reserved and
    // not yet written costs no memory.
    const qint64 need = message_.size() + length;
    if (message_.capacity() < need) {
        const qint64 room = fin_                      ? need
                            : need > kStepGrowthBytes ? maxMessageBytes_
                                                      : std::max(need, 2 * message_.capacity());
        message_.reserve(std::min(maxMessageBytes_, room));
    }
    return true;
}

qint64 FrameSocket::readPayload(qint64 budget) {
    const qint64 n = std::min({left_, budget, socket_->bytesAvailable()});
    if (n <= 0) return 0;
    const bool isControl = opcode_ & 0x08;
    if (!isControl && reading_ != Reading::Frames) {
        socket_->skip(n);
        left_ -= n;
        phase_ += n;
        return n;
    }
    QByteArray &into = isControl ? controlPayload_ : message_;
    const qsizetype at = into.size();
    into.resize(at + n);
    const qint64 took = socket_->read(into.data() + at, n);
    into.resize(at + std::max<qint64>(0, took));
    if (took <= 0) return 0;
    unmask(into.data() + at, took, mask_, phase_);
    left_ -= took;
    phase_ += took;
    return took;
}

void FrameSocket::endFrame() {
    inFrame_ = false;
    if (opcode_ & 0x08) {
        control(opcode_, std::exchange(controlPayload_, {}));
        return;
    }
    if (!fin_) return;
    messageOpcode_ = 0;
    const QByteArray done = std::exchange(message_, {});
    if (reading_ == Reading::Frames && handlers_.message) handlers_.message(done);
}

void FrameSocket::control(quint8 opcode, const QByteArray &payload) {
    if (opcode == kPing) {
        if (!closeSent_) queue(Frame{frameHead(kPong, payload.size()), payload}, true);
        return;
    }
    if (opcode != kClose) return;  // a pong: nothing asked it
    closeReceived_ = true;
    if (payload.size() == 1) {
        fail(kProtocolError, QStringLiteral("bad close frame"));
        return;
    }
    // Answered with the device's own code, after what is queued; the server then ends the connection.
    const quint16 given = payload.size() >= 2 ? qFromBigEndian<quint16>(payload.constData()) : 1000;
    const quint16 code = given >= 1000 && given < 5000 ? given : 1000;
    if (!closeSent_) sendClose(code, {});
    reading_ = Reading::Dropping;
    writeSome();
}

}  // namespace cloud::server
