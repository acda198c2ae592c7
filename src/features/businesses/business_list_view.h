#pragma once

#include "core/widgets/widgets_fwd.h"
#include "features/businesses/business_list_model.h"

#include "core/state/async_value.h"

#include <QString>

#include <functional>
#include <vector>

namespace features::businesses {

// What a list last showed: a spinner, the error text, or its rows.
struct ShownBusinessList {
    enum class State { none, loading, error, rows } state = State::none;
    std::vector<BusinessRow> rows;
    bool operator==(const ShownBusinessList &) const = default;
};

// Fills `list` (emptied first) by the state of the businesses list: a spinner, the error text,
// or one card per business named "<prefix>.<index>"; `tap` runs for a card tapped. A list that
// would show what `shown` says it shows is left as it is (false), cards and focus kept.
bool fillBusinessList(QVBoxLayout *list, const state::AsyncValue<std::vector<BusinessInfo>> &businesses,
                      const QString &activeId, const QString &prefix, const QString &errorText, bool bold,
                      std::function<void(const BusinessRow &)> tap, ShownBusinessList &shown);

}  // namespace features::businesses
