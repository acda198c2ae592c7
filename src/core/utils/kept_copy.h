#pragma once

#include <QString>

// Where a copy of a damaged or replaced file is kept, beside it: "<path>.<label>-<local time>"
// ("bills.box.damaged-2026-12-17T21-20-05"), with "-2", "-3", ... when that name is taken.
QString keptCopyPath(const QString &path, const QString &label);
