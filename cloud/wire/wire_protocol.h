#pragma once

#include "cloud/model/protocol.h"
#include "cloud/value/error.h"

#include <QByteArray>
#include <QCborMap>
#include <QString>
#include <QVariant>

namespace cloud::wire {

// The version both ends speak; a hello of another version is refused.
constexpr int kProtocolVersion = 1;
// Largest message either end sends or takes; a bigger one is refused with invalid-argument.
constexpr qint64 kMaxMessageBytes = 8 * 1024 * 1024;

// Message kinds ("t"). The client says hello (with its token) first and may send a fresh
// token later (auth); every request carries an id that its answer (ok or fail) repeats.
// Listens carry the client's listen id, which its changes and its end (listenError) repeat.
namespace kind {
inline const QString hello = QStringLiteral("hello");
inline const QString welcome = QStringLiteral("welcome");
inline const QString auth = QStringLiteral("auth");
inline const QString get = QStringLiteral("get");
inline const QString query = QStringLiteral("query");
inline const QString count = QStringLiteral("count");
inline const QString commit = QStringLiteral("commit");
inline const QString call = QStringLiteral("call");
inline const QString listen = QStringLiteral("listen");
inline const QString unlisten = QStringLiteral("unlisten");
inline const QString ok = QStringLiteral("ok");
inline const QString fail = QStringLiteral("fail");
inline const QString change = QStringLiteral("change");
inline const QString listenError = QStringLiteral("listenError");
inline const QString refused = QStringLiteral("refused");  // the connection as a whole (bad hello, bad message)
}  // namespace kind

// One message: its kind, the request or listen id (0 when none) and its body.
struct Message {
    QString kind;
    qint64 id = 0;
    QCborValue body;
};

QByteArray encode(const Message &m);
// The bytes of a change message for `listenId` around a change body already encoded
// (encodeChange(...).toCbor()): one change heard by many listeners is encoded once.
QByteArray encodeChangeMessage(qint64 listenId, const QByteArray &changeBody);
// A short mark telling changes apart: two changes with one mark encode alike (their
// documents are told by path, version and existence; a document's state at a version is one).
QByteArray changeMark(const TargetChange &c);
// Whether two changes have one mark, compared without making either.
bool encodesAlike(const TargetChange &a, const TargetChange &b);
// Fails with invalid-argument for bytes that are no message of this protocol.
Message decode(const QByteArray &bytes);

// Bodies. Every decoder fails with invalid-argument on a malformed body.
QCborValue encodeDocument(const RemoteDocument &d);
RemoteDocument decodeDocument(const QCborValue &c);
QCborValue encodeQuery(const QuerySpec &q);
QuerySpec decodeQuery(const QCborValue &c);
QCborValue encodeCommitRequest(const CommitRequest &r);
CommitRequest decodeCommitRequest(const QCborValue &c);
QCborValue encodeCommitResult(const CommitResult &r);
CommitResult decodeCommitResult(const QCborValue &c);
QCborValue encodeQueryResult(const QueryResult &r);
QueryResult decodeQueryResult(const QCborValue &c);
QCborValue encodeTarget(const ListenTarget &t);
ListenTarget decodeTarget(const QCborValue &c);
QCborValue encodeChange(const TargetChange &c);
TargetChange decodeChange(const QCborValue &c);
QCborValue encodeError(const Error &e);
Error decodeError(const QCborValue &c);
QCborValue encodeValue(const QVariant &v);
QVariant decodeValue(const QCborValue &c);

}  // namespace cloud::wire
