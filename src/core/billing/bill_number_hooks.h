#pragma once

// Connects the bill-number series to the services that must tell it about outside changes:
// the local store's clearing of data and the cloud gateway's restore guard drop the cached
// floors, and a counter healed from its claim seeds its number from the cloud. Start-up
// calls it once, after the local store is initialised.
void installBillNumberHooks();
