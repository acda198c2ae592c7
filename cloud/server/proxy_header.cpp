/*
 * Recognises a PROXY header at the start of a connection's bytes and extracts the source address
 * and port. read() picks the version by its signature, and each parser answers NeedMore, Bad or
 * Whole. Nothing is kept between calls: the caller passes all bytes from the start again when more
 * have come.
 */
#include "cloud/server/proxy_header.h"

#include <QList>
#include <QtEndian>

#include <cstring>

namespace cloud::server {

namespace {

const QByteArray kV1 = "PROXY ";
// The length is given because the signature contains a zero byte, where a plain C string would
// end.
const QByteArray kV2("\r\n\r\n\0\r\nQUIT\n", 12);
constexpr qsizetype kV1Max = 107;

// Whether `start` is the first bytes of `sign`, or begins with it.
bool mayBegin(const QByteArray &start, const QByteArray &sign) {
    // Only the shorter length is compared: "PRO" may still become "PROXY ", while "GET" already
    // cannot.
    const qsizetype n = std::min(start.size(), sign.size());
    return start.left(n) == sign.left(n);
}

ProxyHeader bad() {
    return {ProxyHeader::Status::Bad, 0, {}, 0};
}

bool portOf(const QByteArray &text, quint16 *port) {
    bool ok = false;
    const uint value = text.toUInt(&ok);
    // One spelling per number: "0" and "443" pass, "080", "+80" and "65536" do not.
    if (!ok || value > 65535 || text.startsWith('+') || text.startsWith('0') != (text == "0")) return false;
    *port = quint16(value);
    return true;
}

ProxyHeader readV1(const QByteArray &start) {
    const qsizetype end = start.indexOf("\r\n");
    // A line end can still come until 107 bytes are there, the line end included.
    if (end < 0) return start.size() >= kV1Max ? bad() : ProxyHeader{};
    if (end + 2 > kV1Max) return bad();
    const QList<QByteArray> parts = start.left(end).split(' ');
    ProxyHeader h{ProxyHeader::Status::Whole, end + 2, {}, 0};
    // Whatever follows UNKNOWN on the line is ignored, and the address stays null.
    if (parts.value(1) == "UNKNOWN") return h;
    if (parts.size() != 6 || (parts[1] != "TCP4" && parts[1] != "TCP6")) return bad();
    QHostAddress source;
    quint16 sourcePort = 0, destinationPort = 0;
    const auto wanted = parts[1] == "TCP4" ? QAbstractSocket::IPv4Protocol : QAbstractSocket::IPv6Protocol;
    // Both addresses must be of the announced family, though only the source is kept.
    if (!source.setAddress(QString::fromLatin1(parts[2])) || source.protocol() != wanted ||
        QHostAddress(QString::fromLatin1(parts[3])).protocol() != wanted || !portOf(parts[4], &sourcePort) ||
        !portOf(parts[5], &destinationPort))
        return bad();
    h.address = source;
    h.port = sourcePort;
    return h;
}

ProxyHeader readV2(const QByteArray &start) {
    // The fixed part: 12 signature bytes, version and command, family, and a two-byte body length.
    if (start.size() < 16) return {};
    const quint8 versionAndCommand = quint8(start[12]);
    const quint8 family = quint8(start[13]);
    const qsizetype length = qFromBigEndian<quint16>(start.constData() + 14);
    // 0x21 is version 2 naming a device, 0x20 version 2 LOCAL; a command above 1 is refused.
    if ((versionAndCommand >> 4) != 2 || (versionAndCommand & 0x0F) > 1) return bad();
    // Checked before waiting for the body, so a length above 4080 is refused at once.
    if (16 + length > ProxyHeader::kMaxBytes) return bad();
    if (start.size() < 16 + length) return {};
    ProxyHeader h{ProxyHeader::Status::Whole, 16 + length, {}, 0};
    if ((versionAndCommand & 0x0F) == 0) return h;  // LOCAL: the balancer's own connection
    const char *body = start.constData() + 16;
    switch (family) {
        case 0x11:  // TCP over IPv4
            // Two 4-byte addresses, then two 2-byte ports, so the source port is at 8. A longer
            // body is fine: its extra bytes are part of `length` and are taken off with the
            // header.
            if (length < 12) return bad();
            h.address = QHostAddress(qFromBigEndian<quint32>(body));
            h.port = qFromBigEndian<quint16>(body + 8);
            return h;
        case 0x21: {  // TCP over IPv6
            // Two 16-byte addresses and two ports, so the source port is at 32.
            if (length < 36) return bad();
            Q_IPV6ADDR address;
            std::memcpy(address.c, body, 16);
            h.address = QHostAddress(address);
            h.port = qFromBigEndian<quint16>(body + 32);
            return h;
        }
        case 0x00:  // unspecified: taken as the balancer's own
            return h;
        default:
            return bad();  // UDP and local sockets carry no device of ours
    }
}

}  // namespace

ProxyHeader ProxyHeader::read(const QByteArray &start) {
    if (start.isEmpty()) return {};
    // A partial signature asks for more bytes; a parser runs only once its signature is complete.
    if (mayBegin(start, kV1)) return start.size() < kV1.size() ? ProxyHeader{} : readV1(start);
    if (mayBegin(start, kV2)) return start.size() < kV2.size() ? ProxyHeader{} : readV2(start);
    return {Status::None, 0, {}, 0};
}

}  // namespace cloud::server
