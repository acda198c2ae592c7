#pragma once

#include "core/utils/text_hash.h"
#include "models/bill.h"
#include "models/day_close.h"

#include <QString>

#include <cstddef>
#include <vector>

// The items a run of bill lines sold, under the key a report picks (a dish's name, or its name
// with its size): quantity x parcel sets and the total with add-ons, in the order first met.
class ItemsSold {
public:
    void add(const QString &key, const BillItem &line);
    // The most sold first, equal quantities in the order first met; at most `most` rows.
    std::vector<ZItemRow> top(std::size_t most) const;

private:
    std::vector<ZItemRow> rows_;
    utils::TextMap<std::size_t> at_;
};
