/*
 * Builds a bottom sheet of two-line rows and turns the tapped row into a ManageChoice. The two
 * public show functions pick the texts and share showManage(), which opens a ManageSheet and
 * awaits its answer. A row's position is the whole message: the sheet closes its route with the
 * index, and showManage() maps that number back. The order of the rows is therefore part of the
 * contract.
 */
#include "features/cashier/tables/manage_sheet.h"

#include "core/theme/app_typography.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/text_style.h"
#include "features/cashier/tables/object_names.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace features::cashier {

namespace {

QPushButton *rowButton(const ManageRow &row) {
    auto *button = new QPushButton;
    button->setObjectName(row.objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(button);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(2);
    QLabel *title = styledLabel(row.title, AppTypography::bodyLarge());
    // A tap on either label has to reach the button underneath, so both ignore the mouse.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(title);
    QLabel *subtitle = styledLabel(row.subtitle, AppTypography::bodySmall());
    subtitle->setProperty("tone", QStringLiteral("secondary"));
    subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(subtitle);
    // QPushButton sizes itself from its own text and icon, and this one has neither. Without the
    // minimum taken from the layout, the two lines could be cut off.
    button->setMinimumHeight(layout->sizeHint().height());
    return button;
}

QCoro::Task<std::optional<ManageChoice>> showManage(QWidget *from, QString objectName, std::vector<ManageRow> rows) {
    auto *sheet = new ManageSheet(objectName, rows);
    const SheetOptions options{0.32, true};
    const QVariant answer = co_await showBottomSheet(from, sheet, options);
    if (!answer.isValid()) co_return std::nullopt;
    // Row 0 means move and any other index means merge, so both row builders must list move first,
    // and a third row would need its own case here. A sheet dismissed without a choice gives an
    // invalid answer and ends as none above.
    co_return answer.toInt() == 0 ? ManageChoice::move : ManageChoice::merge;
}

}  // namespace

ManageSheet::ManageSheet(const QString &objectName, const std::vector<ManageRow> &rows) {
    setObjectName(objectName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 4, 12, 12);
    layout->setSpacing(4);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QPushButton *button = rowButton(rows[i]);
        const int index = int(i);
        connect(button, &QPushButton::clicked, this, [this, index] {
            // Outside a route there is nothing to close, and the tap has no effect. The route is
            // looked up at the tap, because the sheet is not yet inside one while it is being
            // constructed.
            if (Route *route = Route::of(this)) route->close(index);
        });
        layout->addWidget(button);
    }
    layout->addStretch(1);
}

std::vector<ManageRow> seatManageRows(int64_t table, int64_t seat) {
    const QString where = QStringLiteral("T%1 S%2").arg(table).arg(seat);
    return {{names::kSeatManageMove, QStringLiteral("Move %1 to another seat / table").arg(where),
             QStringLiteral("This customer shifted — food follows them")},
            {names::kSeatManageMerge, QStringLiteral("Merge %1 into another seat").arg(where),
             QStringLiteral("They joined another customer — one bill")}};
}

std::vector<ManageRow> tableManageRows(int64_t table) {
    return {{names::kTableManageMove, QStringLiteral("Move T%1 to another table").arg(table),
             QStringLiteral("The customer shifted seats mid-meal")},
            {names::kTableManageMerge, QStringLiteral("Merge other tables into T%1").arg(table),
             QStringLiteral("One family across tables — one bill")}};
}

QCoro::Task<std::optional<ManageChoice>> showSeatManageSheet(QWidget *from, int64_t table, int64_t seat) {
    return showManage(from, names::kSeatManage, seatManageRows(table, seat));
}

QCoro::Task<std::optional<ManageChoice>> showTableManageSheet(QWidget *from, int64_t table) {
    return showManage(from, names::kTableManage, tableManageRows(table));
}

}  // namespace features::cashier
