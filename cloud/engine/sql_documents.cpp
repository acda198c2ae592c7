/*
 * Turns documents, scans and index changes into SQL rows and statements, and rows back into
 * documents, on whatever connection the caller brings. To read, scanStatement makes the text and
 * its values, visitScan runs them, and readDocument checks each row's seal before decoding it. To
 * write, prepareRows can encode the data and compare index rows ahead of the commit; dropOldRows
 * then deletes stale rows and hands back those to add, documentRow gives the document's row, and
 * insertRows puts the index rows in. Without prepared rows the same work is done during the
 * commit. Statement and read failures are thrown as internal errors.
 */
#include "cloud/engine/sql_documents.h"

#include "cloud/engine/index_key.h"

#include "cloud/value/codec.h"
#include "cloud/value/error.h"
#include "cloud/value/path.h"
#include "core/utils/log.h"

#include <QSet>

#include <algorithm>
#include <bit>
#include <iterator>

namespace cloud::engine::sql {

void fail(const QString &what, const QSqlError &e) {
    throw Error(ErrorCode::Internal, QStringLiteral("storage %1 failed: %2").arg(what, e.text()));
}

// The text is the key, so values belong in placeholders: written into the text, each value would
// add a statement to the cache. The same text gives the same query object, so a caller must be
// done with its rows before asking for that text again. The query is held by pointer, so the
// reference stays good when the hash grows, until clear().
QSqlQuery &StatementCache::prepared(const QString &sql) {
    auto &slot = statements_[sql];
    if (!slot) {
        slot = std::make_shared<QSqlQuery>(db_);
        slot->setForwardOnly(true);
        if (!slot->prepare(sql)) {
            // The error is copied out first, because removing the entry destroys the query and
            // leaves `slot` dangling. With the entry gone, the next call prepares afresh instead
            // of returning a query that never compiled.
            const QSqlError e = slot->lastError();
            statements_.remove(sql);
            fail(QStringLiteral("prepare"), e);
        }
    }
    return *slot;
}

void exec(QSqlQuery &q) {
    if (!q.exec()) {
        // Taken before finish(), which can clear the query's last error.
        const QSqlError e = q.lastError();
        q.finish();
        fail(QStringLiteral("statement"), e);
    }
}

bool nextRow(QSqlQuery &q) {
    if (q.next()) return true;
    const QSqlError e = q.lastError();
    // next() returns false both at the end and on an error; only lastError() tells the two apart.
    if (!e.isValid()) return false;
    q.finish();
    logLine(QStringLiteral("[cloud] storage read broke off: %1").arg(e.text()));
    fail(QStringLiteral("read"), e);
}

const QString &documentColumns() {
    // The order is a contract: readDocumentFrom reads these by position, 0 to 7, and visitScan
    // expects the index key right after them at 8.
    static const QString kColumns =
        QStringLiteral("d.path, d.data, d.version, d.create_s, d.create_ns, d.update_s, d.update_ns, d.seal");
    return kColumns;
}

namespace {

constexpr quint64 kFnvOffset = 14695981039346656037ULL;
constexpr quint64 kFnvPrime = 1099511628211ULL;

quint64 mix(quint64 h, const char *bytes, qsizetype size) {
    for (qsizetype i = 0; i < size; ++i) {
        // Without the cast, a byte of 0x80 or above could be sign-extended and flip the upper 56
        // bits as well, so the seal would depend on whether char is signed.
        h ^= quint8(bytes[i]);
        h *= kFnvPrime;
    }
    return h;
}

quint64 mixNumber(quint64 h, qint64 n) {
    char bytes[8];
    // Lowest byte first whatever the machine's own order, so a store moved to another machine
    // keeps its seals: 258 is mixed as 2, 1 and six zeros.
    for (int i = 0; i < 8; ++i) bytes[i] = char((quint64(n) >> (8 * i)) & 0xff);
    return mix(h, bytes, 8);
}

}  // namespace

qint64 documentSeal(const QString &path, const QByteArray &data, qint64 version, qint64 createS, int createNs,
                    qint64 updateS, int updateNs) {
    const QByteArray pathBytes = path.toUtf8();
    quint64 h = mix(kFnvOffset, pathBytes.constData(), pathBytes.size());
    // The length closes each part of varying size. Without it, path "ab" with data "c" and path
    // "a" with data "bc" would feed in the same bytes and get the same seal.
    h = mixNumber(h, pathBytes.size());
    h = mix(h, data.constData(), data.size());
    h = mixNumber(h, data.size());
    // Stored seals depend on this order and on each number being widened to eight bytes; a change
    // to either would make readDocument refuse the sealed rows already written.
    for (const qint64 n : {version, createS, qint64(createNs), updateS, qint64(updateNs)}) h = mixNumber(h, n);
    return qint64(h);
}

namespace {

// Both readDocument overloads end here; `value` gives a column by its place in documentColumns(),
// from a live query or from a list of values.
RemoteDocument readDocumentFrom(const std::function<QVariant(int)> &value, const std::optional<QSet<QString>> &fields) {
    RemoteDocument d;
    d.path = value(0).toString();
    d.exists = true;
    const QByteArray data = value(1).toByteArray();
    d.version = value(2).toLongLong();
    d.createTime = Timestamp{value(3).toLongLong(), int32_t(value(4).toInt())};
    d.updateTime = Timestamp{value(5).toLongLong(), int32_t(value(6).toInt())};
    const QVariant seal = value(7);
    // The seal is compared over the encoded bytes as stored, before decoding, so it covers the
    // whole data even when only some fields are asked for, and altered bytes are refused before
    // the codec sees them.
    if (!seal.isNull() &&
        seal.toLongLong() != documentSeal(d.path, data, d.version, d.createTime.seconds, d.createTime.nanoseconds,
                                          d.updateTime.seconds, d.updateTime.nanoseconds)) {
        logLine(QStringLiteral("[cloud] stored document %1 does not match its seal: refused").arg(d.path));
        throw Error(ErrorCode::Internal, QStringLiteral("stored document %1 is damaged").arg(d.path));
    }
    d.data = fields ? codec::decodeFields(data, *fields) : codec::decodeMap(data);
    return d;
}

}  // namespace

RemoteDocument readDocument(const QSqlQuery &q, const std::optional<QSet<QString>> &fields) {
    return readDocumentFrom([&q](int i) { return q.value(i); }, fields);
}

RemoteDocument readDocument(const QVariantList &row) {
    return readDocumentFrom([&row](int i) { return row.value(i); }, std::nullopt);
}

// Pages go on from the last row's position, not from a row count, so rows added or removed before
// that position do not shift the next page. The comparison sign and the sort direction must turn
// together, or a descending scan would go back over rows it had passed.
ScanStatement scanStatement(const ScanRequest &request, const std::optional<ScanCursor> &after, int pageSize) {
    const QString dir = request.descending ? QStringLiteral("DESC") : QStringLiteral("ASC");
    const QString beyond = request.descending ? QStringLiteral("<") : QStringLiteral(">");
    ScanStatement s;
    s.fields = request.fields;
    // A collection group takes this branch even when a range is given, and the range then adds no
    // condition to the statement.
    if (!request.collectionGroup.isEmpty() || !request.range) {
        const bool group = !request.collectionGroup.isEmpty();
        const QString column = group ? QStringLiteral("d.collection_id") : QStringLiteral("d.parent");
        s.sql = QStringLiteral("SELECT %1 FROM documents d WHERE %2 = ?").arg(documentColumns(), column);
        // Each value is appended in the order its placeholder enters the text, because bindAll
        // binds by position.
        s.binds << (group ? request.collectionGroup : request.collectionPath);
        if (after) {
            s.sql += QStringLiteral(" AND d.path %1 ?").arg(beyond);
            s.binds << after->path;
        }
        // The column has one value throughout the result, so the path alone decides the order, and
        // it is unique, which is why a cursor here needs no key.
        s.sql += QStringLiteral(" ORDER BY %1, d.path %2").arg(column, dir);
    } else {
        s.withKey = true;
        s.sql = QStringLiteral(
                    "SELECT %1, i.key FROM field_index i JOIN documents d ON d.path = i.path "
                    "WHERE i.parent = ? AND i.field = ?")
                    .arg(documentColumns());
        s.binds << request.collectionPath << request.range->field;
        if (request.range->lower) {
            // Both bounds are inclusive, so rows whose key equals a bound are returned; a bound
            // that is not set leaves its side open.
            s.sql += QStringLiteral(" AND i.key >= ?");
            s.binds << *request.range->lower;
        }
        if (request.range->upper) {
            s.sql += QStringLiteral(" AND i.key <= ?");
            s.binds << *request.range->upper;
        }
        if (after) {
            // The pair compares the key first and the path only among equal keys. Going up from
            // (5, b), the next rows are (5, c) and then (6, a); a test on the key alone would
            // either skip (5, c) or return (5, b) again.
            s.sql += QStringLiteral(" AND (i.key, i.path) %1 (?, ?)").arg(beyond);
            s.binds << after->key << after->path;
        }
        // Many documents can share a key, so the path settles ties; without it a page could end in
        // the middle of rows with no fixed order.
        s.sql += QStringLiteral(" ORDER BY i.key %1, i.path %1").arg(dir);
    }
    if (pageSize > 0) s.sql += QStringLiteral(" LIMIT %1").arg(pageSize);
    return s;
}

ScanVisit visitScan(QSqlQuery &q, const ScanStatement &scan, const ScanVisitor &visit) {
    bindAll(q, scan.binds);
    exec(q);
    ScanVisit done;
    try {
        while (nextRow(q)) {
            // The key is copied out of the row because the cursor outlives it.
            const QByteArray key = scan.withKey ? q.value(8).toByteArray() : QByteArray();
            RemoteDocument doc = readDocument(q, scan.fields);
            ++done.rows;
            // Recorded before the visitor is called, so a row it stops at is counted and a next
            // page starts after that row.
            done.last = ScanCursor{key, doc.path};
            if (!visit(key, doc)) {
                done.stopped = true;
                break;
            }
        }
    } catch (...) {
        // The query usually lives in the statement cache, so leaving it active after a visitor or
        // a decode throws would keep its read open on the connection.
        q.finish();
        throw;
    }
    q.finish();
    return done;
}

namespace {

using IndexEntries = std::vector<std::pair<QString, QByteArray>>;

// Whether two values are the same to the index: of one type and equal throughout (no number
// taken for another of equal value, no -0 for 0), so their index entries are the same.
bool sameValue(const QVariant &a, const QVariant &b) {
    if (a.metaType() != b.metaType()) return false;
    switch (a.typeId()) {
        case QMetaType::QVariantMap: {
            const QVariantMap x = a.toMap(), y = b.toMap();
            if (x.size() != y.size()) return false;
            // QVariantMap keeps its keys sorted, so two maps of one size can be walked side by
            // side; the first differing key or value settles it.
            for (auto i = x.constBegin(), j = y.constBegin(); i != x.constEnd(); ++i, ++j)
                if (i.key() != j.key() || !sameValue(i.value(), j.value())) return false;
            return true;
        }
        case QMetaType::QVariantList: {
            const QVariantList x = a.toList(), y = b.toList();
            if (x.size() != y.size()) return false;
            for (qsizetype i = 0; i < x.size(); ++i)
                if (!sameValue(x[i], y[i])) return false;
            return true;
        }
        case QMetaType::Double:
            // Comparing bits tells 0.0 from -0.0 and takes a NaN as equal to the same NaN, where
            // == would report an untouched field as changed.
            return std::bit_cast<quint64>(a.toDouble()) == std::bit_cast<quint64>(b.toDouble());
        default:
            return a == b;
    }
}

// Sorted, each once: a field name with dots and a nested field can give the same row.
void sortUnique(IndexEntries &entries) {
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
}

// The index entries of the top-level fields `keys` of `data` (with what lies beneath them).
IndexEntries entriesOf(const QVariantMap &data, const QStringList &keys) {
    QVariantMap part;
    // A key missing from this state is skipped, so a field just added has no old entries and one
    // just removed has no new ones.
    for (const QString &k : keys)
        if (const auto it = data.constFind(k); it != data.constEnd()) part.insert(k, *it);
    return indexEntries(part);
}

// The index rows that go and come between two states of a document. Only the top-level fields
// whose values differ are encoded, so a one-field change of the widest document costs a
// comparison per field, not the keys of all of them.
void indexChange(const QVariantMap &before, const QVariantMap &after, IndexEntries &removed, IndexEntries &added) {
    QStringList changed;
    auto b = before.constBegin(), a = after.constBegin();
    // Both maps are sorted, so one pass pairs them up. For before {a, c} and after {b, c}, a and b
    // are listed as changed, and c is compared by value.
    while (b != before.constEnd() || a != after.constEnd()) {
        if (a == after.constEnd() || (b != before.constEnd() && b.key() < a.key())) {
            changed << b.key();
            ++b;
        } else if (b == before.constEnd() || a.key() < b.key()) {
            changed << a.key();
            ++a;
        } else {
            if (!sameValue(a.value(), b.value())) changed << a.key();
            ++a;
            ++b;
        }
    }
    const auto diff = [&](IndexEntries was, IndexEntries now) {
        // Sorting is what set_difference requires, and repeats must go as well: a row twice in
        // `was` and once in `now` would leave one copy in `removed`, deleting a row the document
        // still needs.
        sortUnique(was);
        sortUnique(now);
        // Cleared because the comparison may run a second time, and its result must replace the
        // first one.
        removed.clear();
        added.clear();
        std::set_difference(was.begin(), was.end(), now.begin(), now.end(), std::back_inserter(removed));
        std::set_difference(now.begin(), now.end(), was.begin(), was.end(), std::back_inserter(added));
    };
    diff(entriesOf(before, changed), entriesOf(after, changed));
    // A field name with dots can reach the same index field as a nested one ("a.b" and a: {b}):
    // a row one unchanged field still gives stays. Rare, so then the whole documents are compared.
    // Looked up in both states, not gathered: the widest document has 20,000 unchanged fields.
    const auto unchanged = [&](const QString &key) {
        const auto was = before.constFind(key);
        const auto now = after.constFind(key);
        return was != before.constEnd() && now != after.constEnd() && sameValue(*was, *now);
    };
    // Only removals need this check. An added row that another field already gives is skipped by
    // insertRows as a conflict, but a removed one would be lost to the unchanged field.
    const bool shared = std::any_of(removed.begin(), removed.end(), [&](const auto &entry) {
        // For "a.b.c" the names looked up are "a", "a.b" and then the whole name, the top-level
        // fields that could give this entry.
        for (qsizetype dot = entry.first.indexOf(QLatin1Char('.')); dot > 0;
             dot = entry.first.indexOf(QLatin1Char('.'), dot + 1))
            if (unchanged(entry.first.left(dot))) return true;
        return unchanged(entry.first);
    });
    if (shared) diff(indexEntries(before), indexEntries(after));
}

}  // namespace

void insertRows(StatementCache &statements, const QString &table, const QString &columns, int width,
                const QVariantList &values, const std::function<void(QSqlQuery &)> &run) {
    // A statement's row count is rounded up to a power of two by repeating the last row
    // (ignored as a conflict), so few statements are prepared.
    constexpr qsizetype kMaxRowsPerInsert = 256;
    // `values` is one flat list, row after row, so its size should be a multiple of `width`; the
    // division drops an incomplete last row.
    const qsizetype rows = values.size() / width;
    const QString tuple = QStringLiteral("(?") + QStringLiteral(", ?").repeated(width - 1) + QLatin1Char(')');
    for (qsizetype first = 0; first < rows; first += kMaxRowsPerInsert) {
        const qsizetype count = std::min<qsizetype>(kMaxRowsPerInsert, rows - first);
        // 300 rows become one statement of 256 and one of 64, whose last 20 tuples repeat row 300.
        // Sizes run from 1 to 256 in powers of two, so a table and column list needs at most nine
        // texts.
        qsizetype padded = 1;
        while (padded < count) padded *= 2;
        QStringList tuples;
        for (qsizetype i = 0; i < padded; ++i) tuples << tuple;
        // The padding relies on the table having a unique key over these columns; without one, the
        // repeated rows would be stored as duplicates.
        QSqlQuery &q = statements.prepared(QStringLiteral("INSERT INTO %1 (%2) VALUES %3 ON CONFLICT DO NOTHING")
                                               .arg(table, columns, tuples.join(QStringLiteral(", "))));
        for (qsizetype i = 0; i < padded; ++i) {
            // Past the last real row the index stays on it, which fills the padding; every
            // placeholder is bound anew, so nothing remains from an earlier use of the cached
            // statement.
            const qsizetype row = first + std::min(i, count - 1);
            for (int c = 0; c < width; ++c) q.bindValue(int(i * width + c), values[row * width + c]);
        }
        run(q);
        // The next round may get this same query back: 600 rows use the 256-row statement twice
        // before one of 128.
        q.finish();
    }
}

namespace {

// The work prepareRows does ahead of a commit. The two lists hold only against the previous state
// they were compared with, so they must travel with that same write.
struct WriteRows final : PreparedWrite {
    QByteArray data;
    IndexEntries removed;
    IndexEntries added;
};

const WriteRows *rowsOf(const StorageWrite &write) {
    // Null when nothing was prepared or when it is of another type; callers then work the rows out
    // themselves.
    return dynamic_cast<const WriteRows *>(write.prepared.get());
}

}  // namespace

// Needs only the write itself and runs no statement, so it can be done before the transaction
// begins.
std::shared_ptr<const PreparedWrite> prepareRows(const StorageWrite &write) {
    // A deletion has no data to encode, and without the previous state there is nothing to compare
    // with. Known but empty is different: the document is new, and all its index rows are added.
    if (!write.document || !write.previousKnown) return nullptr;
    auto rows = std::make_shared<WriteRows>();
    rows->data = codec::encodeMap(write.document->data);
    if (write.previous)
        indexChange(*write.previous, write.document->data, rows->removed, rows->added);
    else
        rows->added = indexEntries(write.document->data);
    return rows;
}

IndexChange indexChangeOf(const StorageWrite &write) {
    IndexChange out;
    if (write.document && write.previousKnown) {
        // Only what changed: a one-field change of the widest document touches one row or two.
        if (const WriteRows *rows = rowsOf(write)) {
            out.removed = rows->removed;
            out.added = rows->added;
        } else if (write.previous) {
            indexChange(*write.previous, write.document->data, out.removed, out.added);
        } else {
            out.added = indexEntries(write.document->data);
        }
        return out;
    }
    // A document known to be new has no rows to remove.
    out.dropsAll = !write.previousKnown || write.previous;
    // Reached by deletions and by writes over an unknown state. Old rows are not compared here, so
    // the new document's entries are all listed; a deletion lists none.
    if (write.document) out.added = indexEntries(write.document->data);
    return out;
}

bool dropOldRows(const Run &run, const StorageWrite &write, std::vector<std::pair<QString, QByteArray>> &added) {
    IndexChange change = indexChangeOf(write);
    // Replaces what the last call left, so a caller that reuses the vector must take its rows out
    // before the next write.
    added = std::move(change.added);
    if (change.dropsAll) run(QStringLiteral("DELETE FROM field_index WHERE path = ?"), {write.path});
    static const QString kDrop =
        QStringLiteral("DELETE FROM field_index WHERE parent = ? AND field = ? AND key = ? AND path = ?");
    const QString parent = paths::parentOf(write.path);
    // Parent, field, key and path together name exactly one index row, so entries of the same
    // document that did not change stay in place.
    for (const auto &[field, key] : change.removed) run(kDrop, {parent, field, key, write.path});
    if (write.document) return false;
    run(QStringLiteral("DELETE FROM documents WHERE path = ?"), {write.path});
    return true;
}

void bindAll(QSqlQuery &q, const QVariantList &values) {
    for (qsizetype i = 0; i < values.size(); ++i) q.bindValue(int(i), values[i]);
}

// `write`, when given, must be the one whose document is `d`: its encoded data is stored under the
// path and times of `d`.
QVariantList documentRow(const RemoteDocument &d, const StorageWrite *write) {
    const QString parent = paths::parentOf(d.path);
    const WriteRows *rows = write ? rowsOf(*write) : nullptr;
    // Data encoded in advance is reused; the same bytes go into the row and into its seal, which
    // therefore match when read back.
    const QByteArray data = rows ? rows->data : codec::encodeMap(d.data);
    return {d.path,
            parent,
            paths::lastSegment(parent),
            data,
            d.version,
            qlonglong(d.createTime.seconds),
            d.createTime.nanoseconds,
            qlonglong(d.updateTime.seconds),
            d.updateTime.nanoseconds,
            qlonglong(documentSeal(d.path, data, d.version, d.createTime.seconds, d.createTime.nanoseconds,
                                   d.updateTime.seconds, d.updateTime.nanoseconds))};
}

// The order must match the column list of the statement that inserts it, since the values are
// bound by position.
QVariantList batchRow(const AppliedBatch &b) {
    return {b.clientId, b.batchId, b.version, qlonglong(b.commitTime.seconds), b.commitTime.nanoseconds};
}

const QString &versionSql() {
    static const QString kSql = QStringLiteral("SELECT version FROM documents WHERE path = ?");
    return kSql;
}

const QString &batchSql() {
    static const QString kSql =
        QStringLiteral("SELECT batch_id, version, commit_s, commit_ns FROM applied_batches WHERE client_id = ?");
    return kSql;
}

}  // namespace cloud::engine::sql
