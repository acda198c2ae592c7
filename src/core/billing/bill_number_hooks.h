#pragma once

#include "core/database/repositories/bill_repository.h"

// Connects the bill-number series to the device's counter: a counter healed from its claim seeds
// its number from the cloud. Start-up calls it once, after the local store is initialised.
void installBillNumberHooks();

// This device's bill-number series, for the bill repository's repair of duplicate numbers.
BillNumbering deviceBillNumbering();
