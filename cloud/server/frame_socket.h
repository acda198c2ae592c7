#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>

class QSslSocket;
class QTcpSocket;
class QTimer;

namespace cloud::server {

// One device's WebSocket over its TCP (or TLS) socket, after the upgrade was answered. Frames are
// read as their bytes come, a bounded slice a turn: a message is refused at its frame's header when
// it declares more than may come, before any of its payload is taken in. What is sent is queued and
// written a slice at a time as the socket drains, so one connection's backlog never holds the loop.
class FrameSocket final : public QObject {
public:
    struct Handlers {
        // A binary message begins (at its first frame's header); false: it was refused, read no further.
        std::function<bool()> begins;
        std::function<void(const QByteArray &)> message;
        // A text message began; its payload is never read.
        std::function<void()> text;
        // Some of what was queued went out.
        std::function<void()> drained;
        // The connection ended (once).
        std::function<void()> closed;
    };
    // Close codes sent.
    static constexpr quint16 kProtocolError = 1002;
    static constexpr quint16 kPolicyViolated = 1008;
    static constexpr quint16 kTooBig = 1009;

    // Takes `socket` (its bytes after the upgrade's head are the first frames, read from the next turn on).
    explicit FrameSocket(QTcpSocket *socket);
    ~FrameSocket() override;

    void setHandlers(Handlers handlers) { handlers_ = std::move(handlers); }

    // A message declaring more than this is refused at its header (closed with kTooBig).
    void setMaxMessageBytes(qint64 bytes) { maxMessageBytes_ = bytes; }
    bool isOpen() const;
    // Queues one binary message.
    void send(const QByteArray &message);
    // While held, what is sent only queues; the last release writes it, frames together in one
    // call: what a loop's turn sends one connection goes out in one segment, not one per frame.
    void hold() { ++held_; }
    void release();
    // What was queued or handed to the socket and has not gone out yet.
    qint64 bytesToWrite() const;
    // Drops the messages queued and not begun (the one being written goes out whole).
    void dropUnsent();
    // Sends a close frame after what is queued; the connection ends once the device answers it.
    void close(quint16 code, const QString &reason);
    // Ends the connection at once, dropping what is queued.
    void abort();
    // The device's address and port (as its balancer named them, behind one).
    QString peerAddress() const;
    quint16 peerPort() const;

private:
    struct Frame {
        QByteArray head;
        QByteArray payload;
        qint64 size() const { return head.size() + payload.size(); }
    };
    enum class Reading {
        Frames,      // messages delivered
        Discarding,  // a close was sent: frames still parsed (for the device's close), messages dropped
        Dropping,    // the stream broke the protocol: bytes dropped unread until the device goes
    };
    void readSome();
    // Takes one frame's header when it is whole; false when it is not there yet or reading stopped.
    bool readHeader();
    // Takes up to `budget` bytes of the frame's payload; the bytes taken.
    qint64 readPayload(qint64 budget);
    void endFrame();
    void control(quint8 opcode, const QByteArray &payload);
    void queue(Frame frame, bool control);
    void writeSome();
    // Writes the rest of the frame being written, and the frames queued behind it, straight to
    // the connection when the socket holds nothing unsent: the socket's own write goes out only
    // on the loop's next turn, and turns its write notifier on and off again, which with glib
    // walks every connection's notifier. The bytes taken (0: none, the socket's own write goes instead).
    qint64 writeDirect();
    // The next frame queued becomes the one being written; false when none is queued.
    bool takeNext();
    // What the socket holds of what was written to it (over TLS, encrypted or not).
    qint64 socketBacklog() const;
    void sendClose(quint16 code, const QString &reason);
    void fail(quint16 code, const QString &reason);
    void finish();

    QTcpSocket *socket_;
    QSslSocket *tls_ = nullptr;  // the same socket, when it is TLS
    Handlers handlers_;
    qint64 maxMessageBytes_ = 0;
    Reading reading_ = Reading::Frames;
    bool readScheduled_ = false;
    // The frame being read: its header taken, its payload unmasked as it comes.
    bool inFrame_ = false;
    quint8 opcode_ = 0;
    bool fin_ = false;
    quint8 mask_[4] = {};
    qint64 left_ = 0;   // payload bytes still to come
    qint64 phase_ = 0;  // payload bytes of this frame taken so far
    // The message being assembled from its frames (opcode 0: none), and a control frame's payload.
    quint8 messageOpcode_ = 0;
    QByteArray message_;
    QByteArray controlPayload_;
    // What waits to be written, control frames before the next data frame; the frame being
    // written and how much of it is.
    std::deque<Frame> frames_;
    std::deque<Frame> controls_;
    Frame writing_;
    qint64 written_ = 0;
    qint64 queuedBytes_ = 0;
    int held_ = 0;
    bool closeSent_ = false;
    bool closeReceived_ = false;
    bool finished_ = false;
    QTimer *closeTimer_ = nullptr;
};

}  // namespace cloud::server
