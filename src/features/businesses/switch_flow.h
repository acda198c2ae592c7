#pragma once

// The switch to another business as the switcher sheet and My Restaurants run it.

#include "core/state/state_fwd.h"
#include "core/utils/result.h"
#include "core/widgets/widgets_fwd.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace features::businesses {

// Switches to business `id` from `screen`: `clearBusy` runs when the switch ends (also when it
// throws, not when the screen went), the reason stands on a snack bar when it did not happen.
QCoro::Task<utils::Result<>> switchFrom(QWidget *screen, state::ProviderContainer &container, QString id,
                                        std::function<void()> clearBusy);

}  // namespace features::businesses
