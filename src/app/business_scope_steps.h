#pragma once

// Registers, once, the business-scope steps of every area built so far at their places: the
// order documents' business-day start, the menu live sync's memory, the cash shifts and the
// counter, the business-day start stream, automatic kitchen tickets. Areas still to come
// (the cashier's carts, tables, the waiter's cart, dashboard, reports, ...) add theirs at their
// slots of business_scope::ScopedSlot and ReloadSlot.
void registerBusinessScopeSteps();
