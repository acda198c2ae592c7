#pragma once

#include "core/widgets/dialogs.h"
#include "features/cashier/screen/item_picker_model.h"

#include <QCoroTask>
#include <QSet>

#include <optional>
#include <vector>

namespace features::cashier {

// "Add extras (optional)": a tick box per add-on with its price for the cart; the confirm
// button ("ADD" with fast add, else "Continue") answers the ticked add-ons, none ticked
// included; Cancel or a tap outside answers nothing.
class AddOnsPickerDialog : public DialogRoute {
    Q_OBJECT
public:
    // `region`: the rules the prices are shown in.
    AddOnsPickerDialog(const MenuItem &item, const QString &emoji, const CurrentOrder &cart, bool fastAdd,
                       const RegionConfig &region);

    static AddOnsPickerDialog *open(QWidget *from, const MenuItem &item, const QString &emoji, const CurrentOrder &cart,
                                    bool fastAdd, const RegionConfig &region);
    static QCoro::Task<std::optional<std::vector<AddOn>>> choose(QWidget *from, MenuItem item, QString emoji,
                                                                 CurrentOrder cart, bool fastAdd,
                                                                 const RegionConfig *region);

private:
    QSet<QString> ticked_;
};

}  // namespace features::cashier
