#pragma once

// What each billing counter took, folded a bill at a time: the till counters 1 to 9, the
// single-till series "W" and the bills of no known counter ("?"). A bill's counter is its
// counterId, else the series marker its number carries after the restaurant's bill prefix, so
// the same bills fall to other counters under another prefix.

#include "core/billing/bill_takings.h"
#include "models/bill.h"

#include <QString>

#include <array>
#include <cstdint>

namespace counter_takings {

// Slots: counters 1 to 9, then "W" (10) and "?" (11), the order the rows are listed in.
constexpr int kWindowsTill = 10;
constexpr int kUnknown = 11;

int slotOf(const Bill &bill, const QString &billPrefix);
// "1".."9", "W" or "?".
QString keyOfSlot(int slot);

struct Takings : BillTakings {
    bool met = false;  // a bill of the counter, live or voided, was met
    double cod = 0;
    double online = 0;
    double other = 0;
    int64_t pendingCount = 0;
    double pendingTotal = 0;
    int64_t voidCount = 0;
    double voidTotal = 0;
    bool operator==(const Takings &) const = default;
};

// Indexed by slot; slot 0 stays empty.
using Slots = std::array<Takings, kUnknown + 1>;

// A live bill: a "Pending" one counts apart from the sales.
void addLive(Slots &counters, const Bill &bill, const QString &billPrefix);
void addVoided(Slots &counters, const Bill &bill, const QString &billPrefix);
void addLater(Slots &counters, const Slots &later);

}  // namespace counter_takings
