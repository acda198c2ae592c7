#pragma once

#include "core/widgets/dialogs.h"
#include "features/cashier/screen/item_picker_model.h"

#include <QCoroTask>

#include <optional>

namespace features::cashier {

// "Choose variation": one row per variation with its price for the cart; a tap answers that
// row, Cancel or a tap outside answers nothing.
class VariationPickerDialog : public DialogRoute {
    Q_OBJECT
public:
    // `region`: the rules the prices are shown in.
    VariationPickerDialog(const MenuItem &item, const QString &emoji, const CurrentOrder &cart,
                          const RegionConfig &region);

    static VariationPickerDialog *open(QWidget *from, const MenuItem &item, const QString &emoji,
                                       const CurrentOrder &cart, const RegionConfig &region);
    static QCoro::Task<std::optional<VariationRow>> choose(QWidget *from, MenuItem item, QString emoji,
                                                           CurrentOrder cart, const RegionConfig *region);

private:
    std::vector<VariationRow> rows_;
};

}  // namespace features::cashier
