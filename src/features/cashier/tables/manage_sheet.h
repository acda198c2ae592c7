#pragma once

// The sheets a long press opens: move or merge one seat, move or merge a whole table. Each row
// closes the sheet with its index; the caller starts the action.

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace features::cashier {

struct ManageRow {
    QString objectName;
    QString title;
    QString subtitle;
};

class ManageSheet : public QWidget {
    Q_OBJECT
public:
    ManageSheet(const QString &objectName, const std::vector<ManageRow> &rows);
};

std::vector<ManageRow> seatManageRows(int64_t table, int64_t seat);
std::vector<ManageRow> tableManageRows(int64_t table);

enum class ManageChoice { move, merge };
QCoro::Task<std::optional<ManageChoice>> showSeatManageSheet(QWidget *from, int64_t table, int64_t seat);
QCoro::Task<std::optional<ManageChoice>> showTableManageSheet(QWidget *from, int64_t table);

}  // namespace features::cashier
