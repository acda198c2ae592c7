#pragma once

#include "core/database/repositories/bill_repository.h"

// This device's bill-number series, for the bill repository's repair of duplicate numbers.
BillNumbering deviceBillNumbering();
