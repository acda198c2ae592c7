#pragma once

#include <QString>

#include <cstdint>

// One allocated bill number: the running number and the printed text ("ZRBW0042").
struct MintedBillNumber {
    int64_t number = 0;
    QString formatted;

    bool operator==(const MintedBillNumber &) const = default;
};
