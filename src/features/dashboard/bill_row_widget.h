#pragma once

#include "core/widgets/style_sheet_names.h"
#include "features/dashboard/dashboard_model.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace features::dashboard {

// One bill of the recent list, painted in one piece (a day may list thousands): number,
// order-type chip, "VOIDED", payment and time, the total, and the menu mark "⋮" at the end; a
// press on the mark opens the row's menu, made at that moment.
class BillRowWidget : public QWidget {
    Q_OBJECT
    STYLE_SHEET_NAMES
public:
    BillRowWidget(const Bill &bill, bool isOwner, std::function<void(RowAction)> onAction, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The menu's entries by object name, "dashboard.menu.<value>".
    QStringList menuEntries() const;
    // Runs an entry of the menu as its press would (only an entry the menu offers).
    void choose(RowAction action);
    // A rule above the row (every row but the first).
    void setTopRule(bool rule) { topRule_ = rule; }

    // The menu mark's place, where a press opens the menu.
    QRect menuMark() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void openMenu();

    BillRowView view_;
    QString orderType_;
    QString totalText_;
    std::vector<RowMenuEntry> entries_;
    std::function<void(RowAction)> onAction_;
    bool topRule_ = false;
};

}  // namespace features::dashboard
