#pragma once

#include <QByteArray>
#include <QHostAddress>

namespace cloud::server {

// The PROXY protocol header (versions 1 and 2) a TCP balancer puts ahead of a connection's
// bytes to name the device it carries: read from the connection's first bytes.
struct ProxyHeader {
    enum class Status {
        NeedMore,  // the bytes so far may still begin a header
        None,      // the connection does not begin with one
        Bad,       // it begins like one but is none (or too long)
        Whole,     // `length` bytes are the header
    };
    Status status = Status::NeedMore;
    qsizetype length = 0;
    // The device it names; none for the balancer's own connection (a health check: LOCAL or UNKNOWN).
    QHostAddress address;
    quint16 port = 0;

    static ProxyHeader read(const QByteArray &start);
    // The most a header may take (version 1 is at most 107 bytes; version 2 is cut at this).
    static constexpr qsizetype kMaxBytes = 4096;
};

}  // namespace cloud::server
