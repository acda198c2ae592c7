#pragma once

// The payroll screens' shared state: the attendance marks and salary payments of the boxes, the
// repository that writes them, the day of the attendance tab and the payslip's date range, and
// the live mirrors of other desks' marks and payments.

#include "core/database/repositories/payroll_repository.h"
#include "core/state/business_scoped.h"
#include "core/state/providers.h"
#include "core/utils/date_time.h"
#include "models/payroll.h"

#include <QCoroTask>
#include <QDate>

#include <optional>
#include <utility>
#include <vector>

namespace features::payroll {

using AttendanceRecords = std::vector<PayrollRepository::AttendancePtr>;
using SalaryPayments = std::vector<PayrollRepository::PaymentPtr>;

// Every mark of the box "attendance"; the screens take their figures from the repository and
// watch this only to redraw.
class AttendanceNotifier final : public state::StateNotifier<AttendanceRecords> {
public:
    explicit AttendanceNotifier(PayrollRepository repository);
    // Stores the mark (waiting for its cloud write), then reloads; a box error reaches the caller.
    QCoro::Task<> setAttendance(QString staffId, DateTime day, QString status);
    AttendanceRecords reload();

private:
    PayrollRepository repository_;
};

// Every payment of the box "salary_payments".
class SalaryPaymentsNotifier final : public state::StateNotifier<SalaryPayments> {
public:
    explicit SalaryPaymentsNotifier(PayrollRepository repository);
    QCoro::Task<> addPayment(SalaryPayment payment);
    SalaryPayments reload();

private:
    PayrollRepository repository_;
};

inline const auto payrollRepositoryProvider =
    state::Provider<PayrollRepository>("payrollRepository", [](state::Ref &) { return PayrollRepository(); });
inline const auto attendanceProvider = state::StateNotifierProvider<AttendanceNotifier>(
    "attendance", [](state::Ref &ref) { return std::make_unique<AttendanceNotifier>(ref.watch(payrollRepositoryProvider)); });
ZERBANO_RELOADED_FROM_BOX(attendanceProvider, state::ReloadSlot::attendance);
inline const auto salaryPaymentsProvider =
    state::StateNotifierProvider<SalaryPaymentsNotifier>("salaryPayments", [](state::Ref &ref) {
        return std::make_unique<SalaryPaymentsNotifier>(ref.watch(payrollRepositoryProvider));
    });
ZERBANO_RELOADED_FROM_BOX(salaryPaymentsProvider, state::ReloadSlot::salaryPayments);

// Local midnight of the day the attendance tab shows.
inline const auto payrollDateProvider =
    state::StateProvider<DateTime>("payrollDate", [](state::Ref &) { return DateTime::now().startOfDay(); });

enum class PayslipRange { thisWeek, lastWeek, thisMonth, custom };

// Two calendar days, both included.
using DayRange = std::pair<QDate, QDate>;

// The days a preset covers on `today`: weeks start on Monday; a custom range ends today at the
// latest and comes out in order.
DayRange payslipRangeOn(PayslipRange preset, const std::optional<DayRange> &custom, const QDate &today);
QDate localDateOf(const DateTime &at);
DateTime localMidnight(const QDate &day);

inline const auto payslipRangePresetProvider =
    state::StateProvider<PayslipRange>("payslipRangePreset", [](state::Ref &) { return PayslipRange::thisWeek; });
inline const auto payslipCustomRangeProvider = state::StateProvider<std::optional<DayRange>>(
    "payslipCustomRange", [](state::Ref &) { return std::optional<DayRange>(); });
// Worked out when read and when the preset (or, for custom, the range) changes; a payslip left
// open over midnight keeps its earlier today.
extern const state::Provider<DayRange> payslipRangeProvider;

// No value: the mirrors of the last 200 days of "attendance" and "salary_payments" (desk roles
// only); their refresh reloads the notifier.
extern const state::Provider<void> attendanceLiveSyncProvider;
extern const state::Provider<void> salaryPaymentLiveSyncProvider;

}  // namespace features::payroll
