/*
 * Queues SQL statements and runs them on the connection a Qt PostgreSQL driver already holds,
 * through libpq's pipeline mode. Callers queue with add() or addFirst(), then run() sends the
 * queue in groups, reads the answers back in the order sent, and returns one Rows for each
 * statement at its place in the queue. Names of prepared statements live in the caller's Prepared,
 * which must belong to the same connection as the database passed in. An SQL failure is thrown
 * only after its group has been read to the sync point, so the connection can go back to ordinary
 * use.
 */
#include "cloud/engine/pg_pipeline.h"

#include "cloud/value/error.h"

#include <QSqlDriver>

#include <libpq-fe.h>

#include <memory>

namespace cloud::engine::pg {

namespace {

// Statements a sync point at most: their answers stay far below what a socket buffers, so the
// server never waits to send while this side still sends (each side would wait for the other).
constexpr size_t kStatementsPerSync = 64;
// Statements named on a connection at most: a stage's are a handful of fixed texts.
constexpr int kMostPrepared = 64;

// PostgreSQL's own numbers for its built-in types, as PQftype() reports them; cell() picks the
// conversion by them.
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;

// "?" placeholders as "$1", "$2"... (none inside a quoted literal).
QByteArray numbered(const QString &sql) {
    const QByteArray in = sql.toUtf8();
    QByteArray out;
    out.reserve(in.size() + 32);
    bool quoted = false;
    int next = 0;
    for (const char c : in) {
        // A doubled quote inside a literal flips this twice and so stays inside: "a = ? AND b =
        // 'it''s ?'" becomes "a = $1 AND b = 'it''s ?'".
        if (c == '\'') quoted = !quoted;
        if (c == '?' && !quoted) {
            out += '$' + QByteArray::number(++next);
            continue;
        }
        out += c;
    }
    return out;
}

// The driver's handle names libpq's type by its struct's name.
bool isConnection(const QVariant &handle) {
    return handle.isValid() && (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0);
}

PGconn *connectionOf(QSqlDatabase &db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!isConnection(handle))
        throw Error(ErrorCode::Internal, QStringLiteral("storage statement failed: not a PostgreSQL connection"));
    // The variant stores the pointer itself, so its data is read as a pointer to a PGconn pointer.
    // The connection stays the driver's and must not be closed here.
    PGconn *conn = *static_cast<PGconn *const *>(handle.constData());
    // PQstatus() asks nothing of the server: a connection dropped while idle still passes here and
    // fails once it is used.
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        throw Error(ErrorCode::Internal, QStringLiteral("storage statement failed: the connection is lost"));
    return conn;
}

// Expects text-format results, which run() asks for: integers arrive as decimal digits, a bool as
// "t" or "f", bytea escaped.
QVariant cell(const PGresult *r, int row, int column) {
    // Tested first because PQgetvalue() gives an empty string for a null, which would pass for an
    // empty text or a 0.
    if (PQgetisnull(r, row, column)) return QVariant();
    const char *text = PQgetvalue(r, row, column);
    switch (PQftype(r, column)) {
        case kInt8:
        case kInt4:
        case kInt2:
            return qlonglong(QByteArray(text).toLongLong());
        case kBool:
            return text[0] == 't';
        case kBytea: {
            size_t length = 0;
            unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &length);
            if (!bytes) throw Error(ErrorCode::Internal, QStringLiteral("storage read failed: out of memory"));
            // Copied with its length, as the data may hold zero bytes, and before libpq's buffer
            // is freed.
            QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(length));
            PQfreemem(bytes);
            return out;
        }
        default:
            return QString::fromUtf8(text, PQgetlength(r, row, column));
    }
}

struct ResultFree {
    void operator()(PGresult *r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

}  // namespace

// Answers false where connectionOf() would throw. openStage() asks it after a failed run: if the
// connection is still up the error is passed on, otherwise the link is opened again and the
// stage's opening is repeated once.
bool connected(QSqlDatabase &db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!isConnection(handle)) return false;
    PGconn *conn = *static_cast<PGconn *const *>(handle.constData());
    return conn && PQstatus(conn) == CONNECTION_OK;
}

// The place returned counts from 0 again after a run, since run() empties the queue.
size_t Pipeline::add(const QString &sql, const QVariantList &values) {
    statements_.push_back(Statement{numbered(sql), values});
    return statements_.size() - 1;
}

void Pipeline::addFirst(const QString &sql) {
    statements_.insert(statements_.begin(), Statement{numbered(sql), {}});
}

std::vector<Rows> Pipeline::run(QSqlDatabase &db, Prepared *prepared) {
    PGconn *conn = connectionOf(db);
    // What the driver's last statement left unread (it reads a row at a time and leaves the end).
    while (PGresult *left = PQgetResult(conn)) PQclear(left);
    // Pipeline mode can be entered only on an idle connection, hence the reading to the end above.
    if (PQenterPipelineMode(conn) != 1)
        throw Error(ErrorCode::Internal,
                    QStringLiteral("storage statement failed: %1").arg(QString::fromUtf8(PQerrorMessage(conn))));
    std::vector<Rows> out(statements_.size());
    // Each statement's name on the connection (empty: sent unnamed), and whether this run
    // prepares it: that answer comes first, and names it only once it succeeded.
    std::vector<QByteArray> names(statements_.size());
    std::vector<bool> preparing(statements_.size(), false);
    QString failure;
    bool broken = false;
    // 150 statements go as places 0 to 63, 64 to 127 and 128 to 149, and a group's answers are
    // read before the next is sent. Without a BEGIN among the statements, a sync point also ends
    // the implicit transaction, so groups would then commit separately.
    for (size_t from = 0; from < statements_.size() && !broken; from += kStatementsPerSync) {
        const size_t to = std::min(statements_.size(), from + kStatementsPerSync);
        size_t sent = from;
        for (; sent < to; ++sent) {
            const Statement &s = statements_[sent];
            // Owns the text that the pointers in values refer to, so it must live until the send
            // call returns. It gets its full size here and never grows.
            std::vector<QByteArray> bytes(s.values.size());
            std::vector<const char *> values(s.values.size(), nullptr);
            std::vector<int> lengths(s.values.size(), 0), formats(s.values.size(), 0);
            for (qsizetype i = 0; i < s.values.size(); ++i) {
                const QVariant &v = s.values[i];
                // The pointer left null is what libpq sends as SQL NULL.
                if (v.isNull()) continue;
                if (v.userType() == QMetaType::QByteArray) {
                    bytes[i] = v.toByteArray();
                    formats[i] = 1;  // bytea as it is
                } else if (v.userType() == QMetaType::Bool) {
                    bytes[i] = v.toBool() ? "t" : "f";
                } else {
                    bytes[i] = v.toString().toUtf8();
                }
                values[i] = bytes[i].constData();
                lengths[i] = int(bytes[i].size());
            }
            if (prepared) {
                names[sent] = prepared->names_.value(s.sql);
                // Once next_ has reached the limit, a new text is sent unnamed, while texts
                // already in names_ keep using theirs.
                if (names[sent].isEmpty() && prepared->next_ < kMostPrepared) {
                    // A text repeated within the group is not in names_ yet, because no answer has
                    // been read. It takes the name from its first use, or it would be prepared
                    // twice.
                    for (size_t earlier = from; earlier < sent && names[sent].isEmpty(); ++earlier)
                        if (preparing[earlier] && statements_[earlier].sql == s.sql) names[sent] = names[earlier];
                    if (names[sent].isEmpty()) {
                        names[sent] = "zerbano_" + QByteArray::number(prepared->next_++);
                        if (!PQsendPrepare(conn, names[sent].constData(), s.sql.constData(), int(values.size()),
                                           nullptr))
                            break;
                        preparing[sent] = true;
                    }
                }
            }
            // The last argument, 0, asks for results as text, which cell() relies on. Parameter
            // types are left for the server to infer from the SQL.
            const bool sentOne =
                names[sent].isEmpty()
                    ? PQsendQueryParams(conn, s.sql.constData(), int(values.size()), nullptr, values.data(),
                                        lengths.data(), formats.data(), 0)
                    : PQsendQueryPrepared(conn, names[sent].constData(), int(values.size()), values.data(),
                                          lengths.data(), formats.data(), 0);
            if (!sentOne) break;
        }
        // With a send or the sync refused, answers can no longer be matched to statements, so
        // nothing more is read.
        if (sent < to || !PQpipelineSync(conn)) {
            failure = QString::fromUtf8(PQerrorMessage(conn));
            broken = true;
            break;
        }
        for (size_t i = from; i < to; ++i) {
            // A statement prepared in this run has two sets of answers, the prepare's and then its
            // execution's, each ended by a null result. Skipping the first would shift those after
            // it by one.
            if (preparing[i]) {
                bool named = false;
                while (Result r{PQgetResult(conn)}) {
                    const ExecStatusType status = PQresultStatus(r.get());
                    named = status == PGRES_COMMAND_OK;
                    if (status != PGRES_COMMAND_OK && status != PGRES_PIPELINE_ABORTED && failure.isEmpty())
                        failure = QString::fromUtf8(PQresultErrorMessage(r.get())).trimmed();
                }
                // A prepared statement outlives a rollback, so the name holds even if this
                // transaction fails later.
                if (named) prepared->names_.insert(statements_[i].sql, names[i]);
            }
            for (;;) {
                Result r(PQgetResult(conn));
                if (!r) break;
                const ExecStatusType status = PQresultStatus(r.get());
                // Row by row if the driver left single-row mode set for the next statement.
                if (status == PGRES_TUPLES_OK || status == PGRES_SINGLE_TUPLE) {
                    for (int row = 0; row < PQntuples(r.get()); ++row) {
                        QVariantList values;
                        for (int column = 0; column < PQnfields(r.get()); ++column)
                            values << cell(r.get(), row, column);
                        out[i].rows.push_back(std::move(values));
                    }
                } else if (status != PGRES_COMMAND_OK && status != PGRES_PIPELINE_ABORTED && failure.isEmpty()) {
                    // Only the first error is kept. If the third of five statements in a group
                    // fails, the last two come back as PGRES_PIPELINE_ABORTED and leave its
                    // message in place.
                    failure = QString::fromUtf8(PQresultErrorMessage(r.get())).trimmed();
                }
            }
            if (PQstatus(conn) != CONNECTION_OK) {
                broken = true;
                break;
            }
        }
        if (broken) break;
        // The sync point is one result with no null after it, so it is read once. Finding it here
        // proves that the answers were counted correctly.
        Result sync(PQgetResult(conn));
        if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC) {
            broken = true;
            if (failure.isEmpty()) failure = QStringLiteral("the statements' answers were out of step");
        }
        // Later groups are not sent after a failure. An open transaction is left for the caller to
        // roll back.
        if (!failure.isEmpty()) break;
    }
    // Leaving pipeline mode needs all answers read, which holds only if the last sync point was
    // reached.
    if (!broken) PQexitPipelineMode(conn);
    // Emptied after a failure too, so calling run() again does not repeat these statements.
    statements_.clear();
    if (broken && failure.isEmpty()) failure = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    if (!failure.isEmpty()) throw Error(ErrorCode::Internal, QStringLiteral("storage statement failed: %1").arg(failure));
    return out;
}

}  // namespace cloud::engine::pg
