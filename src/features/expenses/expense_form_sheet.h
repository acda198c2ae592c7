#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/expenses/expenses_model.h"
#include "features/settings/watched_widget.h"

#include <QWidget>

#include <optional>

namespace features::expenses {

// "Add expense" / "Edit expense": amount, what for, category chips (the restaurant's own ones
// added and removed here), how it was paid, the till flag and a note.
class ExpenseFormSheet : public settings::WatchedWidget {
    Q_OBJECT
public:
    ExpenseFormSheet(state::ProviderContainer &container, DateTime shownDay, std::optional<Expense> editing,
                     QWidget *parent = nullptr);
    const ExpenseFormState &form() const { return form_; }
    void save();
    void selectCategory(const QString &category);
    void selectPayment(const QString &method);
    void addCategory();
    void removeCategory(const QString &category);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh() override;
    void showState();

    std::optional<Expense> editing_;
    ExpenseFormState form_;
    AppTextField *amount_;
    AppTextField *what_;
    QPlainTextEdit *note_;
    QWidget *categoryHolder_;
    FlowLayout *categories_;
    FlowLayout *payments_;
    QPushButton *till_;
    QLabel *tillHelp_ = nullptr;
    QLabel *tillBox_ = nullptr;  // the flag, as a check box drawn from the icon set
    AppButton *save_;
    QStringList shownCategories_;
};

}  // namespace features::expenses
