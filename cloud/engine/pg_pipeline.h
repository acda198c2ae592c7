#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <vector>

// Statements sent to PostgreSQL together: a stage's reads, or its writes and its commit, go in
// one round trip (libpq's pipeline mode) instead of one round trip a statement.
namespace cloud::engine::pg {

// What one statement returned: its rows, each value as the column's type (bigint and integer as
// qlonglong, bytea as QByteArray, null as an invalid QVariant, anything else as text).
struct Rows {
    std::vector<QVariantList> rows;
};

// Whether `db`'s connection is still up (false: lost, to be opened again).
bool connected(QSqlDatabase &db);

// The statements prepared on one connection, by their text (forgotten when it is opened again).
class Prepared {
public:
    void clear() { names_.clear(); }

private:
    friend class Pipeline;
    QHash<QByteArray, QByteArray> names_;
    int next_ = 0;
};

class Pipeline {
public:
    // Statements use "?" placeholders as the Qt driver does; a QByteArray value goes as bytea.
    // Returns the statement's place among the results.
    size_t add(const QString &sql, const QVariantList &values = {});
    // Puts a statement without values before all those added (their places move up by one).
    void addFirst(const QString &sql);
    bool empty() const { return statements_.empty(); }
    size_t size() const { return statements_.size(); }
    // Sends every statement on `db`'s connection, then waits for all their results. Throws
    // cloud::Error (internal) naming the first that failed; those after it were not run.
    // With `prepared`, each statement is parsed once on the connection and named there.
    std::vector<Rows> run(QSqlDatabase &db, Prepared *prepared = nullptr);

private:
    struct Statement {
        QByteArray sql;
        QVariantList values;
    };
    std::vector<Statement> statements_;
};

}  // namespace cloud::engine::pg
