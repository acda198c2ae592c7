/*
 * Turns messages and their bodies into CBOR maps with short text keys, and back. On the way out an
 * encodeX function builds a body, which encode() wraps in an envelope of kind, id and body. On the
 * way in decode() opens the envelope and leaves the body as a QCborValue, which the decodeX
 * function for that kind then checks field by field. Bodies nest the same way: a commit holds
 * writes, a change or result holds documents, and their data goes through encodeValue and
 * decodeValue. Encoder and decoder share nothing but the key texts and enum numbers, so the two
 * sides of a pair have to change together.
 */
#include "cloud/wire/wire_protocol.h"

#include "cloud/value/codec.h"

#include <QCborArray>
#include <QCborParserError>
#include <QCborStreamWriter>

#include <algorithm>

namespace cloud::wire {

namespace {

// Throws and never returns, which lets the helpers below go straight on to the value they have
// checked and lets decodeValue end in its catch block without a return.
[[noreturn]] void malformed(const QString &what) {
    throw Error(ErrorCode::InvalidArgument, QStringLiteral("malformed message: %1").arg(what));
}

// The kind is checked first because QCborValue::toMap() gives an empty map for any other kind, and
// the mistake would then show up only as missing fields.
QCborMap mapOf(const QCborValue &c, const char *what) {
    if (!c.isMap()) malformed(QString::fromLatin1(what));
    return c.toMap();
}

// Returns the array by value, so a caller can loop over the result even when `c` is a temporary
// such as m.value(...).
QCborArray arrayOf(const QCborValue &c, const char *what) {
    if (!c.isArray()) malformed(QString::fromLatin1(what));
    return c.toArray();
}

// With `required` off only an absent key gives the empty text; a key holding another kind, null
// included, still fails.
QString textOf(const QCborMap &m, const char *key, bool required = true) {
    const QCborValue v = m.value(QLatin1String(key));
    if (v.isString()) return v.toString();
    if (required || !v.isUndefined()) malformed(QStringLiteral("\"%1\" is no text").arg(QLatin1String(key)));
    return {};
}

// Only CBOR integers pass: a double such as 3.0 is refused, not rounded. QCborValue turns integers
// outside the qint64 range into doubles, so those are refused too.
qint64 integerOf(const QCborMap &m, const char *key, bool required = true) {
    const QCborValue v = m.value(QLatin1String(key));
    if (v.isInteger()) return v.toInteger();
    if (required || !v.isUndefined()) malformed(QStringLiteral("\"%1\" is no whole number").arg(QLatin1String(key)));
    return 0;
}

// An absent flag reads as false, so a sender may leave it out; a present one must be a real
// boolean, and 0 or 1 fails.
bool boolOf(const QCborMap &m, const char *key) {
    const QCborValue v = m.value(QLatin1String(key));
    if (v.isUndefined()) return false;
    if (!v.isBool()) malformed(QStringLiteral("\"%1\" is no boolean").arg(QLatin1String(key)));
    return v.toBool();
}

QCborArray encodeTimestamp(const Timestamp &t) {
    return QCborArray{qint64(t.seconds), qint64(t.nanoseconds)};
}

// Takes exactly two integers, seconds then nanoseconds. The nanoseconds are checked as qint64
// before they are narrowed to int32_t, since a large number could otherwise wrap into the valid
// range.
Timestamp decodeTimestamp(const QCborValue &c) {
    const QCborArray a = arrayOf(c, "timestamp");
    if (a.size() != 2 || !a[0].isInteger() || !a[1].isInteger()) malformed(QStringLiteral("timestamp"));
    const qint64 nanos = a[1].toInteger();
    if (nanos < 0 || nanos > 999'999'999) malformed(QStringLiteral("timestamp nanoseconds"));
    return Timestamp{a[0].toInteger(), int32_t(nanos)};
}

// Refuses anything but a map up front, because toMap() on a QVariant holding, say, a number would
// give an empty document without an error.
QVariantMap decodeData(const QCborValue &c) {
    if (!c.isMap()) malformed(QStringLiteral("document data"));
    return decodeValue(c).toMap();
}

// A path travels as an array of its segments, not as one joined text, so a segment containing a
// dot needs no escaping.
QCborValue encodeFieldPath(const FieldPath &f) {
    QCborArray a;
    for (const auto &s : f.segments()) a.append(s);
    return a;
}

FieldPath decodeFieldPath(const QCborValue &c) {
    QStringList segments;
    for (const auto &s : arrayOf(c, "field path")) {
        if (!s.isString() || s.toString().isEmpty()) malformed(QStringLiteral("field path segment"));
        segments << s.toString();
    }
    // An empty array passes the loop untouched, so it needs this check of its own.
    if (segments.isEmpty()) malformed(QStringLiteral("empty field path"));
    return FieldPath::fromSegments(segments);
}

QCborValue encodeCursor(const std::optional<Cursor> &c) {
    // No cursor becomes CBOR's undefined value. The key still stands in the query map, and
    // decodeCursor reads undefined, null and an absent key all as no cursor.
    if (!c) return QCborValue();
    QCborArray values;
    for (const auto &v : c->values) values.append(encodeValue(v));
    return QCborMap{{QStringLiteral("values"), values}, {QStringLiteral("inclusive"), c->inclusive}};
}

std::optional<Cursor> decodeCursor(const QCborValue &c) {
    if (c.isUndefined() || c.isNull()) return std::nullopt;
    const QCborMap m = mapOf(c, "cursor");
    Cursor out;
    for (const auto &v : arrayOf(m.value(QStringLiteral("values")), "cursor values")) out.values.append(decodeValue(v));
    out.inclusive = boolOf(m, "inclusive");
    return out;
}

// Checks the range before the cast, so a number without an enumerator never becomes an E. This
// holds as long as the enumerators run from 0 without gaps and `last` names the highest: one added
// behind it is refused until the call is changed. The numbers themselves are the wire format, so
// reordering an enum changes the meaning of messages.
template <typename E>
E enumOf(qint64 raw, qint64 last, const char *what) {
    if (raw < 0 || raw > last) malformed(QString::fromLatin1(what));
    return E(raw);
}

QCborValue encodeWrite(const Write &w) {
    return QCborMap{{QStringLiteral("kind"), int(w.kind)},
                    {QStringLiteral("path"), w.path},
                    {QStringLiteral("data"), encodeValue(w.data)},
                    {QStringLiteral("merge"), w.merge},
                    {QStringLiteral("pre"), int(w.precondition.kind)},
                    {QStringLiteral("preVersion"), w.precondition.version}};
}

// Every field but "merge" has to be there whatever the kind of write: a delete still carries a
// data map, and "preVersion" is read even when the precondition does not compare versions.
// encodeWrite writes them all for that reason.
Write decodeWrite(const QCborValue &c) {
    const QCborMap m = mapOf(c, "write");
    Write w;
    w.kind = enumOf<Write::Kind>(integerOf(m, "kind"), int(Write::Kind::Delete), "write kind");
    w.path = textOf(m, "path");
    w.data = decodeData(m.value(QStringLiteral("data")));
    w.merge = boolOf(m, "merge");
    w.precondition.kind =
        enumOf<Precondition::Kind>(integerOf(m, "pre"), int(Precondition::Kind::Version), "precondition");
    w.precondition.version = integerOf(m, "preVersion");
    return w;
}

// Keeps the order of the array; a single malformed document fails the whole list.
std::vector<RemoteDocument> decodeDocuments(const QCborValue &c) {
    std::vector<RemoteDocument> out;
    for (const auto &d : arrayOf(c, "documents")) out.push_back(decodeDocument(d));
    return out;
}

QCborArray encodeDocuments(const std::vector<RemoteDocument> &docs) {
    QCborArray a;
    for (const auto &d : docs) a.append(encodeDocument(d));
    return a;
}

}  // namespace

// "t" and "id" go in before "b", and QCborMap keeps the order of insertion. peekId and peekKind
// depend on this, as they stop at the first other key. An undefined body is left out, and decode()
// gives undefined back for the absent key.
QByteArray encode(const Message &m) {
    QCborMap out{{QStringLiteral("t"), m.kind}, {QStringLiteral("id"), m.id}};
    if (!m.body.isUndefined()) out.insert(QStringLiteral("b"), m.body);
    return out.toCborValue().toCbor();
}

QByteArray encodeChangeMessage(qint64 listenId, const QByteArray &changeBody) {
    // Written by hand, as QCborStreamWriter writes it (the shortest form of each head): a writer
    // and its buffer for every listener cost more than the bytes.
    static const QByteArray kindText = kind::change.toUtf8();
    QByteArray out;
    // Beyond the body and the kind text at most 18 bytes are written: 1 for the map, 2 for "t", 1
    // for the head of the kind, 3 for "id", up to 9 for the id and 2 for "b". The 20 therefore
    // avoids a second allocation.
    out.reserve(changeBody.size() + kindText.size() + 20);
    // Writes a CBOR head: the major type in the top three bits, then the value itself if below 24,
    // else a code for 1, 2, 4 or 8 bytes that follow, highest first. A text of 300 bytes (major 3)
    // gives 0x79 0x01 0x2C: 0x60 with code 25, then 300 in two bytes.
    const auto head = [&out](quint8 major, quint64 value) {
        const char type = char(major << 5);
        if (value < 24) {
            out.append(char(type | char(value)));
            return;
        }
        int bytes = value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : value <= 0xFFFFFFFFu ? 4 : 8;
        out.append(char(type | char(bytes == 1 ? 24 : bytes == 2 ? 25 : bytes == 4 ? 26 : 27)));
        for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.append(char((value >> shift) & 0xFF));
    };
    const auto text = [&](const QByteArray &utf8) {
        head(3, quint64(utf8.size()));
        out.append(utf8);
    };
    // The count is fixed at three, so `changeBody` has to be exactly one complete CBOR item; an
    // empty or longer one would break the message. The keys stand in the same order as in
    // encode().
    head(5, 3);  // a map of three
    text(QByteArrayLiteral("t"));
    text(kindText);
    text(QByteArrayLiteral("id"));
    // CBOR stores a negative number n as major type 1 with the value -1 - n, so -1 is written as 0
    // and -500 as 499. This form cannot overflow, even for the smallest qint64.
    if (listenId >= 0)
        head(0, quint64(listenId));
    else
        head(1, quint64(-1 - listenId));
    text(QByteArrayLiteral("b"));
    // The body follows as it is; the map's count is already written.
    out.append(changeBody);
    return out;
}

// An existing member "a/b" at version 5 in a change of version 7, without reset or view, gives
// "C7m+5 a/b" and a zero byte. The letters, the space and the zero bytes keep neighbouring fields
// from running together. The view counts here although encodeChange does not write it, so
// different marks may still encode alike. A field added to encodeChange belongs here and in
// encodesAlike as well.
QByteArray changeMark(const TargetChange &c) {
    QByteArray mark;
    mark.reserve(32 + 48 * qsizetype(c.members.size() + c.departed.size()));
    mark.append(c.reset ? 'R' : 'C').append(QByteArray::number(c.version));
    if (!c.view.isEmpty()) mark.append('v').append(c.view.toUtf8()).append('\0');
    auto add = [&](char list, const RemoteDocument &d) {
        mark.append(list).append(d.exists ? '+' : '-').append(QByteArray::number(d.version)).append(' ');
        mark.append(d.path.toUtf8()).append('\0');
    };
    for (const auto &d : c.members) add('m', d);
    for (const auto &d : c.departed) add('d', d);
    return mark;
}

// Has to compare just the fields changeMark writes, the order of the documents included. The
// four-iterator form of std::equal makes lists of different length unequal without reading past
// the shorter one.
bool encodesAlike(const TargetChange &a, const TargetChange &b) {
    const auto sameDocuments = [](const std::vector<RemoteDocument> &x, const std::vector<RemoteDocument> &y) {
        return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const RemoteDocument &d, const RemoteDocument &e) {
            return d.version == e.version && d.exists == e.exists && d.path == e.path;
        });
    };
    return a.version == b.version && a.reset == b.reset && a.view == b.view && sameDocuments(a.members, b.members) &&
           sameDocuments(a.departed, b.departed);
}

// Checks the envelope only: kind and id must be present, even an id of 0, while the body may be
// absent and is left for its own decoder. This builds the whole value tree; scanMessage is what
// measures size, items and depth without building one.
Message decode(const QByteArray &bytes) {
    QCborParserError err;
    const QCborValue c = QCborValue::fromCbor(bytes, &err);
    if (err.error != QCborError::NoError) malformed(QStringLiteral("not CBOR (%1)").arg(err.errorString()));
    const QCborMap m = mapOf(c, "message");
    Message out;
    out.kind = textOf(m, "t");
    out.id = integerOf(m, "id");
    out.body = m.value(QStringLiteral("b"));
    return out;
}

QCborValue encodeValue(const QVariant &v) {
    return codec::toCbor(v);
}

QVariant decodeValue(const QCborValue &c) {
    try {
        return codec::fromCbor(c);
    } catch (const Error &e) {
        // An Error from the codec is thrown anew, so callers get invalid-argument and the
        // "malformed message" prefix whatever code it had.
        malformed(e.message());
    }
}

QCborValue encodeDocument(const RemoteDocument &d) {
    return QCborMap{{QStringLiteral("path"), d.path},
                    {QStringLiteral("exists"), d.exists},
                    {QStringLiteral("data"), encodeValue(d.data)},
                    {QStringLiteral("version"), d.version},
                    {QStringLiteral("created"), encodeTimestamp(d.createTime)},
                    {QStringLiteral("updated"), encodeTimestamp(d.updateTime)}};
}

// A document that does not exist still needs its data map, version and both times, and
// encodeDocument writes them in either case. An absent "exists" reads as false.
RemoteDocument decodeDocument(const QCborValue &c) {
    const QCborMap m = mapOf(c, "document");
    RemoteDocument d;
    d.path = textOf(m, "path");
    d.exists = boolOf(m, "exists");
    d.data = decodeData(m.value(QStringLiteral("data")));
    d.version = integerOf(m, "version");
    d.createTime = decodeTimestamp(m.value(QStringLiteral("created")));
    d.updateTime = decodeTimestamp(m.value(QStringLiteral("updated")));
    return d;
}

QCborValue encodeQuery(const QuerySpec &q) {
    QCborArray filters;
    for (const auto &f : q.filters)
        filters.append(QCborMap{{QStringLiteral("field"), encodeFieldPath(f.field)},
                                {QStringLiteral("op"), int(f.op)},
                                {QStringLiteral("value"), encodeValue(f.value)}});
    QCborArray orders;
    for (const auto &o : q.orders)
        orders.append(QCborMap{{QStringLiteral("field"), encodeFieldPath(o.field)},
                               {QStringLiteral("desc"), o.direction == Desc}});
    QCborMap m{{QStringLiteral("parent"), q.parentPath},
               {QStringLiteral("collection"), q.collectionId},
               {QStringLiteral("group"), q.collectionGroup},
               {QStringLiteral("filters"), filters},
               {QStringLiteral("orders"), orders},
               {QStringLiteral("limitToLast"), q.limitToLast},
               {QStringLiteral("startAt"), encodeCursor(q.startAt)},
               {QStringLiteral("endAt"), encodeCursor(q.endAt)}};
    // "limit" and "select" are written only when set, as their presence is what the decoder goes
    // by.
    if (q.limit) m.insert(QStringLiteral("limit"), *q.limit);
    if (q.select) {
        QCborArray fields;
        for (const auto &f : *q.select) fields.append(encodeFieldPath(f));
        m.insert(QStringLiteral("select"), fields);
    }
    return m;
}

QuerySpec decodeQuery(const QCborValue &c) {
    const QCborMap m = mapOf(c, "query");
    QuerySpec q;
    q.parentPath = textOf(m, "parent");
    q.collectionId = textOf(m, "collection");
    q.collectionGroup = boolOf(m, "group");
    for (const auto &fv : arrayOf(m.value(QStringLiteral("filters")), "filters")) {
        const QCborMap f = mapOf(fv, "filter");
        q.filters.push_back(Filter{decodeFieldPath(f.value(QStringLiteral("field"))),
                                   enumOf<Op>(integerOf(f, "op"), int(Op::ArrayContainsAny), "filter operator"),
                                   decodeValue(f.value(QStringLiteral("value")))});
    }
    for (const auto &ov : arrayOf(m.value(QStringLiteral("orders")), "orders")) {
        const QCborMap o = mapOf(ov, "order");
        q.orders.push_back(Order{decodeFieldPath(o.value(QStringLiteral("field"))), boolOf(o, "desc") ? Desc : Asc});
    }
    // A "limit" key holding null does not mean no limit: it is present, so integerOf refuses it.
    if (m.contains(QStringLiteral("limit"))) q.limit = integerOf(m, "limit");
    q.limitToLast = boolOf(m, "limitToLast");
    q.startAt = decodeCursor(m.value(QStringLiteral("startAt")));
    q.endAt = decodeCursor(m.value(QStringLiteral("endAt")));
    if (m.contains(QStringLiteral("select"))) {
        // Set before the loop so that an empty array stays an empty selection, distinct from a
        // query with no selection at all.
        q.select.emplace();
        for (const auto &fv : arrayOf(m.value(QStringLiteral("select")), "select"))
            q.select->push_back(decodeFieldPath(fv));
    }
    return q;
}

QCborValue encodeCommitRequest(const CommitRequest &r) {
    QCborArray writes;
    for (const auto &w : r.writes) writes.append(encodeWrite(w));
    return QCborMap{{QStringLiteral("writes"), writes},
                    {QStringLiteral("client"), r.clientId},
                    {QStringLiteral("batch"), r.batchId}};
}

CommitRequest decodeCommitRequest(const QCborValue &c) {
    const QCborMap m = mapOf(c, "commit");
    CommitRequest r;
    for (const auto &w : arrayOf(m.value(QStringLiteral("writes")), "writes")) r.writes.push_back(decodeWrite(w));
    r.clientId = textOf(m, "client");
    r.batchId = integerOf(m, "batch");
    return r;
}

QCborValue encodeCommitResult(const CommitResult &r) {
    return QCborMap{{QStringLiteral("version"), r.version},
                    {QStringLiteral("time"), encodeTimestamp(r.commitTime)},
                    {QStringLiteral("documents"), encodeDocuments(r.documents)}};
}

CommitResult decodeCommitResult(const QCborValue &c) {
    const QCborMap m = mapOf(c, "commit result");
    // The values are matched to the members by position, so their order here follows the
    // declaration of CommitResult, as it does for QueryResult below.
    return CommitResult{integerOf(m, "version"), decodeTimestamp(m.value(QStringLiteral("time"))),
                        decodeDocuments(m.value(QStringLiteral("documents")))};
}

QCborValue encodeQueryResult(const QueryResult &r) {
    return QCborMap{{QStringLiteral("documents"), encodeDocuments(r.documents)},
                    {QStringLiteral("version"), r.version}};
}

QueryResult decodeQueryResult(const QCborValue &c) {
    const QCborMap m = mapOf(c, "query result");
    return QueryResult{decodeDocuments(m.value(QStringLiteral("documents"))), integerOf(m, "version")};
}

// Writes one key only, and which one tells the decoder the sort of target. A query wins: if one is
// set, the document path is not sent.
QCborValue encodeTarget(const ListenTarget &t) {
    if (t.query) return QCborMap{{QStringLiteral("query"), encodeQuery(*t.query)}};
    return QCborMap{{QStringLiteral("document"), t.documentPath}};
}

ListenTarget decodeTarget(const QCborValue &c) {
    const QCborMap m = mapOf(c, "listen target");
    ListenTarget t;
    if (m.contains(QStringLiteral("query")))
        t.query = decodeQuery(m.value(QStringLiteral("query")));
    else
        t.documentPath = textOf(m, "document");
    return t;
}

QCborValue encodeChange(const TargetChange &c) {
    return QCborMap{{QStringLiteral("reset"), c.reset},
                    {QStringLiteral("members"), encodeDocuments(c.members)},
                    {QStringLiteral("departed"), encodeDocuments(c.departed)},
                    {QStringLiteral("version"), c.version}};
}

// Both document lists must be present, even when empty; only "reset" may be missing, which means
// false. The view is not part of the body and keeps its default.
TargetChange decodeChange(const QCborValue &c) {
    const QCborMap m = mapOf(c, "change");
    TargetChange out;
    out.reset = boolOf(m, "reset");
    out.members = decodeDocuments(m.value(QStringLiteral("members")));
    out.departed = decodeDocuments(m.value(QStringLiteral("departed")));
    out.version = integerOf(m, "version");
    return out;
}

// The code travels by name, so the numbers of ErrorCode may differ between the two ends. The retry
// hint is sent only when positive, and its absence reads back as 0.
QCborValue encodeError(const Error &e) {
    QCborMap m{{QStringLiteral("code"), errorCodeName(e.code())}, {QStringLiteral("message"), e.message()}};
    if (e.retryAfterMs() > 0) m.insert(QStringLiteral("retryAfterMs"), e.retryAfterMs());
    return m;
}

// Returns the error the peer reported, but throws one of its own when the body is malformed, so
// callers have to tell the two apart.
Error decodeError(const QCborValue &c) {
    const QCborMap m = mapOf(c, "error");
    const QString name = textOf(m, "code");
    // A hint past a minute is a server's mistake or a hostile one: a device waits no longer.
    constexpr qint64 kLongestHintMs = 60'000;
    const QCborValue hint = m.value(QStringLiteral("retryAfterMs"));
    // Clamped while still a qint64, because narrowing a huge number to int first could turn it
    // into any value: 90000 becomes 60000 and -5 becomes 0. A hint that is missing or no integer
    // counts as 0 and does not fail the decoding.
    const int retryAfterMs = hint.isInteger() ? int(std::clamp<qint64>(hint.toInteger(), 0, kLongestHintMs)) : 0;
    // Finds the code by comparing names, which needs the codes to run from 0 without gaps and
    // Internal to stay the last; one placed after it would not be found.
    for (int i = 0; i <= int(ErrorCode::Internal); ++i)
        if (errorCodeName(ErrorCode(i)) == name) return Error(ErrorCode(i), textOf(m, "message"), retryAfterMs);
    // A name this side does not know becomes Internal with the peer's message kept and the retry
    // hint dropped.
    return Error(ErrorCode::Internal, textOf(m, "message"));
}

}  // namespace cloud::wire
