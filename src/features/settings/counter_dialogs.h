#pragma once

#include "core/widgets/widgets_fwd.h"
#include "features/settings/billing_counter_texts.h"

#include <QCoroTask>

namespace features::settings {

// The counter cards' questions over the window of `from`; a dismissal answers `notNow`.
// A yes-or-no question of paragraphs ("counterDialog.confirm", "counterDialog.cancel").
QCoro::Task<CounterAnswer> askCounterQuestion(QWidget *from, DialogText text);
// The older-version warning; `goOn` for "All my tills are updated" ("staleFleet.goOn",
// "staleFleet.notNow").
QCoro::Task<CounterAnswer> askStaleFleet(QWidget *from, StaleFleetText text);

}  // namespace features::settings
