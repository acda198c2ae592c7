#pragma once

#include "cloud/value/document_limits.h"

#include <QByteArray>
#include "cloud/value/error.h"

#include <QtGlobal>

#include <optional>

namespace cloud::wire {

// What one message may hold before any of it is decoded. Building a value tree costs time in
// the number of its items, so the items are counted first, without building anything.
struct MessageLimits {
    qint64 maxBytes = 0;
    // Items of every kind (maps, arrays, map keys, texts, numbers, tags).
    qint64 maxItems = 0;
    // Maps and arrays inside one another, the message's own envelope included.
    int maxDepth = 0;
};

// Room for the widest document allowed (one item per stored byte at most) and its envelope.
constexpr qint64 kMaxMessageItems = 1'100'000;
// The document nesting allowed plus the envelope of a commit (message, body, writes, write).
constexpr int kMaxMessageDepth = limits::kMaxDepth + 6;
// Before its hello a connection has said nothing of who it is: only a hello fits.
constexpr qint64 kMaxHelloBytes = 64 * 1024;
constexpr qint64 kMaxHelloItems = 64;

// Walks the bytes as CBOR without keeping anything and stops at the first item past a limit
// (a container announcing more items than remain stops at its head): returns that refusal
// (invalid-argument), or nothing when the message is within the limits. Fails with
// invalid-argument for bytes that are no CBOR.
// `items` (when given) is set to the items counted, up to the refusal.
std::optional<Error> scanMessage(const QByteArray &bytes, const MessageLimits &limits, qint64 *items = nullptr);

// The request id of a message, read from its head without decoding the rest (0 when the
// head holds none before its body).
qint64 peekId(const QByteArray &bytes);
// The kind ("t") of a message, read from its head the same way (empty when not there).
QString peekKind(const QByteArray &bytes);

}  // namespace cloud::wire
