#pragma once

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

class Pipeline {
public:
    // Statements use "?" placeholders as the Qt driver does; a QByteArray value goes as bytea.
    // Returns the statement's place among the results.
    size_t add(const QString &sql, const QVariantList &values = {});
    bool empty() const { return statements_.empty(); }
    size_t size() const { return statements_.size(); }
    // Sends every statement on `db`'s connection, then waits for all their results. Throws
    // cloud::Error (internal) naming the first that failed; those after it were not run.
    std::vector<Rows> run(QSqlDatabase &db);

private:
    struct Statement {
        QByteArray sql;
        QVariantList values;
    };
    std::vector<Statement> statements_;
};

}  // namespace cloud::engine::pg
