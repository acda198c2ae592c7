#pragma once

// The cancelled bills of a period (with those rung earlier and voided in it set apart) and the
// period's takings by the staff member who rang them.

#include "core/billing/staff_takings.h"
#include "core/database/repositories/bill_repository.h"

#include <QString>

#include <vector>

namespace features::reports {

inline constexpr size_t kVoidBillsShown = 60;

struct VoidReasonRow {
    QString reason;
    int64_t count = 0;
    double amount = 0;
    bool operator==(const VoidReasonRow &) const = default;
};
struct VoidStaffRow {
    QString staff;
    int64_t count = 0;
    double amount = 0;
    bool operator==(const VoidStaffRow &) const = default;
};

struct VoidReportData {
    BillRepository::Bills shownBills;  // rung in the period, at most 60, latest cancelled first
    int64_t voidCount = 0;
    double voidAmount = 0;
    double voidPercent = 0;
    std::vector<VoidReasonRow> byReason;
    std::vector<VoidStaffRow> byStaff;
    BillRepository::Bills shownLateBills;  // rung before, cancelled in the period
    int64_t lateCount = 0;
    double lateAmount = 0;

    int64_t hiddenCount() const { return voidCount - int64_t(shownBills.size()); }
    int64_t lateHiddenCount() const { return lateCount - int64_t(shownLateBills.size()); }
    int64_t allVoidCount() const { return voidCount + lateCount; }
    double allVoidAmount() const { return voidAmount + lateAmount; }
};
// `totalSales` is the period's live takings, the base of the share.
VoidReportData voidReportOf(const BillRepository::Bills &cancelled, const BillRepository::Bills &late, double totalSales);
// No cancel time, or cancelled on the local date it was rung.
bool voidedSameDay(const Bill &bill);

using CashierRow = StaffTakings;
struct CashierReportData {
    std::vector<CashierRow> rows;  // largest sales first
    double totalSales = 0;
};
// Live bills by who rang them, cancelled ones by who cancelled them.
CashierReportData cashierReportOf(const BillRepository::Bills &live, const BillRepository::Bills &cancelled);
// The same from the staff's takings at hand, in the order a walk meets them.
CashierReportData cashierReportOf(std::vector<StaffTakings> rows);

}  // namespace features::reports
