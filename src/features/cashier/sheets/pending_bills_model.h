#pragma once

// What the pending bills sheet shows: the counter parcels sent to the kitchen and not billed,
// and the pay-later bills, as row texts; plain functions over explicit inputs.

#include "core/utils/date_time.h"
#include "features/cashier/order/cashier_providers.h"
#include "models/bill.h"

#include <QString>

#include <memory>
#include <vector>

namespace features::cashier {

// Whole minutes from `since` to `now`: "now" below one, "<m>m ago" below 60, else "<h>h <r>m ago".
QString ageText(const DateTime &since, const DateTime &now);

struct PendingBillRowView {
    QString number;
    QString detail;  // "T4 S2 · 3 items · 12m ago"
    QString total;
    bool operator==(const PendingBillRowView &) const = default;
};
// The units of a bill without the parcel-set multipliers.
int64_t pendingBillItemCount(const Bill &bill);
PendingBillRowView pendingBillRow(const Bill &bill, const DateTime &now);

struct FiredParcelRowView {
    QString badge;   // "#<order number>"
    QString names;   // the first three line names, or "<n> items"
    QString detail;  // "<n> items (+<k> added) · ≈<amount> · <age>"
    QString action;  // "READY · BILL" or "BILL"
    bool ready = false;
    bool operator==(const FiredParcelRowView &) const = default;
};
FiredParcelRowView firedParcelRow(const FiredParcel &parcel, const DateTime &now);

struct PendingBillsView {
    QString total;  // the pay-later bills' sum; empty without any
    bool empty = true;
    bool operator==(const PendingBillsView &) const = default;
};
PendingBillsView pendingBillsView(const std::vector<std::shared_ptr<Bill>> &bills,
                                  const std::vector<FiredParcel> &parcels);

// "1 item", "<n> items".
QString itemsText(int64_t n);

// The messages of the sheet.
namespace pending_texts {
inline constexpr const char *kEmpty = "No pending bills — all settled";
inline constexpr const char *kFiredCaption = "KOT SENT — TAP TO BILL";
inline constexpr const char *kBillsCaption = "BILL PRINTED — COLLECT & SETTLE";
QString voidQuestion(const Bill &bill);
}  // namespace pending_texts

}  // namespace features::cashier
