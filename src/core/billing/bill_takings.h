#pragma once

#include "models/bill.h"

#include <cstdint>

// What a run of live bills took, whoever or wherever rang them: how many, their sales and
// discounts, and how they were paid (the cash, card and credit portions; a UPI bill whole).
struct BillTakings {
    int64_t bills = 0;
    double sales = 0;
    double discounts = 0;
    double cash = 0;
    double card = 0;
    double upi = 0;
    double credit = 0;

    void addBill(const Bill &bill);
    // Adds what bills met after these (older ones) took.
    void addLater(const BillTakings &later);
    bool operator==(const BillTakings &) const = default;
};
