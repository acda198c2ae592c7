#pragma once

#include "features/businesses/business_list_model.h"

#include "core/state/async_value.h"

#include <QString>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace features::businesses {

// Fills `list` (emptied first) by the state of the businesses list: a spinner, the error text,
// or one card per business named "<prefix>.<index>"; `tap` runs for a card tapped.
void fillBusinessList(QVBoxLayout *list, const state::AsyncValue<std::vector<BusinessInfo>> &businesses,
                      const QString &activeId, const QString &prefix, const QString &errorText, bool bold,
                      std::function<void(const BusinessRow &)> tap);

}  // namespace features::businesses
