/*
 * Decides, from a connection's peeked first bytes and its peer, whether to pass the raw descriptor
 * on or close it. admit() gives each connection a notifier and a timer, and whichever settles it
 * first ends the look through one shared flag. The device named by a header travels with the
 * descriptor to `pass`; mark() then stores it on the socket, where deviceAddress() and
 * devicePort() find it.
 */
#include "cloud/server/proxy_gate.h"

#include "cloud/server/proxy_header.h"
#include "core/utils/log.h"

#include <QAbstractSocket>
#include <QSocketNotifier>
#include <QTimer>
#include <QVariant>

#include <sys/socket.h>
#include <unistd.h>

namespace cloud::server {

namespace {

const char *kAddressProperty = "zerbanoDeviceAddress";
// A connection whose first bytes may still become a PROXY header is looked at again after this.
constexpr int kLookAgainMs = 20;
const char *kPortProperty = "zerbanoDevicePort";

// IPv4 peers of a dual-stack listener come as ::ffff:a.b.c.d.
QHostAddress plain(const QHostAddress &address) {
    bool v4 = false;
    // Without this, a balancer listed by its IPv4 network would not match its mapped IPv6 form,
    // and one device could be counted under two spellings.
    const quint32 ip = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip) : address;
}

QHostAddress peerOf(qintptr descriptor) {
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr *>(&peer), &size) != 0) return {};
    return plain(QHostAddress(reinterpret_cast<const sockaddr *>(&peer)));
}

void logGate(const QString &text) {
    logLine(QStringLiteral("[cloud-server] ") + text);
}

}  // namespace

QString deviceAddress(const QAbstractSocket &socket) {
    const QVariant named = socket.property(kAddressProperty);
    // Sockets that were not marked fall back to their TCP peer.
    return named.isValid() ? named.toString() : plain(socket.peerAddress()).toString();
}

quint16 devicePort(const QAbstractSocket &socket) {
    const QVariant named = socket.property(kPortProperty);
    return named.isValid() ? quint16(named.toUInt()) : socket.peerPort();
}

void ProxyGate::mark(QAbstractSocket &socket, const Device &device) {
    socket.setProperty(kAddressProperty, plain(device.address).toString());
    socket.setProperty(kPortProperty, uint(device.port));
}

ProxyGate::ProxyGate(QList<QPair<QHostAddress, int>> trusted, int waitMs, QObject *parent)
    : QObject(parent), trusted_(std::move(trusted)), waitMs_(waitMs) {}

ProxyGate::~ProxyGate() {
    // A notifier stays a child until its queued finish runs, so a connection already settled but
    // not yet handed on is closed here too; its queued call is dropped with the gate.
    for (QSocketNotifier *waiting : findChildren<QSocketNotifier *>(Qt::FindDirectChildrenOnly))
        ::close(int(waiting->socket()));
}

bool ProxyGate::trusts(const QHostAddress &peer) const {
    for (const auto &network : trusted_)
        if (peer.isInSubnet(network)) return true;
    return false;
}

// Owns the descriptor from here until `pass` gets it. Everything runs on the gate's event loop,
// and `pass` is called from a later turn, not from inside admit().
void ProxyGate::admit(qintptr descriptor, std::function<void(qintptr, std::optional<Device>)> pass) {
    const QHostAddress peer = peerOf(descriptor);
    const bool fromBalancer = trusts(peer);
    auto *notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    auto *timer = new QTimer(notifier);
    timer->setSingleShot(true);
    // Once looked at, the descriptor goes on from the next turn: its notifier is gone by then.
    auto done = std::make_shared<bool>(false);
    // Deleting the notifier inside its own signal would destroy the handler while it runs, so the
    // deletion is queued to the gate. It comes before `then`, so that the next owner can watch the
    // descriptor without two notifiers on it. The timer is the notifier's child and goes with it.
    const auto finish = [notifier, done](std::function<void()> then) {
        *done = true;
        notifier->setEnabled(false);
        QMetaObject::invokeMethod(
            notifier->parent(),
            [notifier, then = std::move(then)] {
                delete notifier;
                then();
            },
            Qt::QueuedConnection);
    };
    const auto refuse = [finish, descriptor, peer](const QString &why) {
        logGate(QStringLiteral("connection from %1 refused: %2").arg(peer.toString(), why));
        finish([descriptor] { ::close(int(descriptor)); });
    };
    connect(timer, &QTimer::timeout, notifier, [refuse, done] {
        // The timeout can still fire between finish() and the queued deletion; the flag keeps the
        // descriptor from being closed twice.
        if (!*done) refuse(QStringLiteral("its first bytes did not come in time"));
    });
    connect(notifier, &QSocketNotifier::activated, notifier, [=] {
        if (*done) return;
        QByteArray start(ProxyHeader::kMaxBytes, Qt::Uninitialized);
        // Peeking leaves the bytes in the socket, so a connection without a header reaches its
        // reader untouched, and a partial header is read from its start at the next look.
        const ssize_t seen = ::recv(int(descriptor), start.data(), size_t(start.size()), MSG_PEEK | MSG_DONTWAIT);
        if (seen <= 0) {
            // Nothing to read after all: the notifier stays enabled and fires again when bytes
            // come.
            if (seen < 0 && (errno == EAGAIN || errno == EINTR)) return;
            finish([descriptor] { ::close(int(descriptor)); });  // gone before it said anything
            return;
        }
        start.truncate(seen);
        const ProxyHeader header = ProxyHeader::read(start);
        switch (header.status) {
            case ProxyHeader::Status::NeedMore:
                if (seen < ProxyHeader::kMaxBytes) {
                    // What came stays unread, so the notifier would fire at once again: it
                    // looks again a little later instead.
                    notifier->setEnabled(false);
                    // The notifier is the timer's context, so a look still due is dropped once it
                    // is deleted; the flag covers the time before that.
                    QTimer::singleShot(kLookAgainMs, notifier, [notifier, done] {
                        if (!*done) notifier->setEnabled(true);
                    });
                    return;
                }
                refuse(QStringLiteral("a PROXY header too long"));
                return;
            case ProxyHeader::Status::Bad:
                refuse(QStringLiteral("a malformed PROXY header"));
                return;
            case ProxyHeader::Status::None:
                // Passed on as it is, the device would be counted by the balancer's address,
                // together with all others behind it.
                if (fromBalancer) {
                    refuse(QStringLiteral("a trusted balancer sent no PROXY header"));
                    return;
                }
                finish([pass, descriptor] { pass(descriptor, std::nullopt); });
                return;
            case ProxyHeader::Status::Whole:
                break;
        }
        // Accepting it would let any peer choose the address it is counted by.
        if (!fromBalancer) {
            refuse(QStringLiteral("a PROXY header from a peer that is not a trusted balancer"));
            return;
        }
        // Only the header is taken: what follows it stays for the connection's reader.
        QByteArray taken(header.length, Qt::Uninitialized);
        // Read for real this time, without MSG_PEEK. The bytes were just seen, so anything but the
        // full length counts as a failure.
        if (::recv(int(descriptor), taken.data(), size_t(header.length), MSG_DONTWAIT) != header.length) {
            refuse(QStringLiteral("its PROXY header could not be read"));
            return;
        }
        // A health check of the balancer's own is counted by the balancer's address.
        const Device device = header.address.isNull() ? Device{peer, 0} : Device{header.address, header.port};
        finish([pass, descriptor, device] { pass(descriptor, device); });
    });
    // Started once and not restarted as bytes arrive, so a header trickling in has waitMs_ in
    // total.
    timer->start(waitMs_);
}

}  // namespace cloud::server
