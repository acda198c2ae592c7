#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"

#include <QWidget>

namespace features::expenses {

class ExpenseListModel;

// "Expenses": the shown day's expenses with their total, the form to add or edit one, and the
// day's or month's report as a PDF. Opening it moves the shown day back to today.
class ExpensesScreen : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit ExpensesScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
    void openForm(int index = -1);  // -1: a new expense
    void confirmDelete(int index);
    void downloadReport();
    // The day's expenses as listed.
    const ExpenseListModel &list() const { return *model_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh() override;

    PriceText *total_;
    QLabel *entries_;
    QWidget *empty_;
    ExpenseListModel *model_;
    QListView *list_;
};

}  // namespace features::expenses
