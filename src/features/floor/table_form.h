#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "models/staff.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace features::floor {

// The sheet where one table is added or edited (name, number, seats, zone) or deleted. A new
// table's number is suggested from the stored tables while the number field is still empty.
// It reads, saves and deletes through the table service of `container`.
// Controls: "tableForm.name", ".number", ".seats", ".zones", ".save", ".delete".
class TableForm : public QWidget {
    Q_OBJECT
public:
    TableForm(state::ProviderContainer &container, std::optional<RestaurantTable> existing, std::vector<Zone> zones,
              QWidget *parent = nullptr);

private:
    void suggestNumber();
    void save();
    void remove();
    void setSaving(bool saving);
    void closeSheet();

    state::ProviderContainer *container_;
    std::optional<RestaurantTable> existing_;
    std::vector<Zone> zones_;
    QString zoneId_;
    AppTextField *name_;
    AppTextField *number_;
    AppTextField *seats_;
    ChipRow *zonePicker_;
    AppButton *save_;
    AppButton *delete_ = nullptr;
    bool saving_ = false;
};

}  // namespace features::floor
