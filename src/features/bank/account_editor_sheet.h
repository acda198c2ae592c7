#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "models/money_account.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

namespace features::bank {

// The account editor: kind, name, bank details and the balance it holds right now. A save writes
// the whole account, anchored at the moment of saving, and closes the sheet.
class AccountEditorSheet : public QWidget {
    Q_OBJECT
public:
    AccountEditorSheet(state::ProviderContainer &container, std::optional<MoneyAccount> existing,
                       std::optional<double> derived, QWidget *parent = nullptr);
    void save();

private:
    void showKind();

    state::ProviderContainer &container_;
    std::optional<MoneyAccount> existing_;
    QString type_;
    ChipRow *kinds_;
    AppTextField *name_;
    AppTextField *bank_;
    AppTextField *last4_;
    AppTextField *balance_;
};

// Opens the editor over the window of `from` (a new account without `existing`); completes when
// the sheet closes.
QCoro::Task<> showAccountEditor(QWidget *from, state::ProviderContainer &container,
                                std::optional<MoneyAccount> existing = std::nullopt,
                                std::optional<double> derived = std::nullopt);

}  // namespace features::bank
