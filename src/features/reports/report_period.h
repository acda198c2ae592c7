#pragma once

// The report period as whole local calendar dates, and the shift scope of the reports.

#include "core/database/repositories/bill_repository.h"
#include "core/utils/date_time.h"

#include <QString>

#include <optional>

namespace features::reports {

enum class ReportPeriod { today, yesterday, week, month, threeMonths, sixMonths, custom };

// First and last date, each at local midnight; the last counts whole.
struct DateRange {
    DateTime from;
    DateTime to;
    bool operator==(const DateRange &) const = default;
};

DateRange rangeOf(ReportPeriod period, const std::optional<DateRange> &custom, const DateTime &now);

struct ReportShiftFilter {
    std::optional<QString> sessionId;  // none: the bills rung with no shift
    QString label;

    static ReportShiftFilter noShift() { return {std::nullopt, QStringLiteral("No shift")}; }
    bool matches(const Bill &bill) const;
    bool operator==(const ReportShiftFilter &) const = default;
};

// The bill repository of the reports: a range of dates holds the bills later than one second
// before the midnight that starts it and earlier than the midnight after its last date, so a
// bill of the last second before midnight belongs to both days.
class ReportBillRepository : public BillRepository {
public:
    Bills getByDateRange(const DateTime &from, const DateTime &to) const override;
    Bills getCancelled(const DateTime &from, const DateTime &to) const override;
};

// The reports' repository narrowed to one shift in its date-range reads; every other read still
// covers all shifts.
class ShiftScopedBillRepository final : public ReportBillRepository {
public:
    explicit ShiftScopedBillRepository(ReportShiftFilter filter) : filter_(std::move(filter)) {}
    Bills getByDateRange(const DateTime &from, const DateTime &to) const override;
    Bills getCancelled(const DateTime &from, const DateTime &to) const override;
    Bills getVoidedLate(const DateTime &from, const DateTime &to) const override;

private:
    Bills scope(Bills bills) const;
    ReportShiftFilter filter_;
};

}  // namespace features::reports
