#pragma once

// Connects the bill-number series to the services around it: the local store's clearing of
// data, the cloud gateway's restore guard and the bill repository's writes drop the cached
// floors; a counter healed from its claim seeds its number from the cloud; the bill
// repository's repair of duplicate numbers mints and reads numbers through the series.
// Start-up calls it once, after the local store is initialised.
void installBillNumberHooks();
