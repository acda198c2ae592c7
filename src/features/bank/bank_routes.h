#pragma once

namespace features::bank {

// Attaches "/fund-transfer" and "/settings/payments-bank" (the dashboard's Fund Transfer tile and
// the hub's Payments & Bank row show from then on).
void registerBankRoutes();

}  // namespace features::bank
