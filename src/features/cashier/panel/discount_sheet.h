#pragma once

// The bill discount sheet and the void PIN prompt it raises for a discount above the limit.

#include "core/security/void_pin.h"
#include "core/state/state_fwd.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/widgets_fwd.h"
#include "features/cashier/panel/discount_sheet_model.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

namespace features::cashier {

// "Void PIN needed": closes with true once the PIN is accepted (or no PIN exists anywhere),
// with false on "Cancel" or a tap beside it.
class VoidPinPrompt : public DialogRoute {
    Q_OBJECT
public:
    VoidPinPrompt(VoidPinCheck check, std::optional<QString> storedHash, const QString &message,
                  QWidget *parent = nullptr);
    static VoidPinPrompt *open(QWidget *from, VoidPinCheck check, std::optional<QString> storedHash,
                               const QString &message);

private:
    void confirm();

    VoidPinCheck check_;
    std::optional<QString> storedHash_;
    AppTextField *pin_;
    QLabel *error_;
    bool checking_ = false;
};
// Shows the prompt and answers whether the PIN was accepted by `check`.
QCoro::Task<bool> askVoidPin(QWidget *from, VoidPinCheck check, std::optional<QString> storedHash, QString message);

class DiscountSheet : public QWidget {
    Q_OBJECT
public:
    DiscountSheet(state::ProviderContainer &container, DiscountSheetModel model, QWidget *parent = nullptr);
    const DiscountSheetModel &model() const { return model_; }

private:
    void apply();
    void refresh();

    state::ProviderContainer &container_;
    DiscountSheetModel model_;
    std::vector<QPushButton *> quick_;
    QPushButton *percent_;
    QPushButton *flat_;
    AppTextField *value_;
    AppTextField *reason_;
    QLabel *preview_;
    QLabel *error_;
    bool applying_ = false;
};

// Opens the sheet over the window of `from` for the cart's current discount and `subtotal`.
void openDiscountSheet(QWidget *from, state::ProviderContainer &container, double subtotal);

}  // namespace features::cashier
