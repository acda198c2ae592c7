/*
 * Holds the payroll state that the screens watch and keeps it in step with the stored boxes. A
 * change goes through the repository first, and the notifier then publishes the box's whole
 * contents again; a live sync refresh ends in the same reload. The date helpers map between
 * instants and local calendar days, and payslipRangeOn turns the chosen preset into the days a
 * payslip covers.
 */
#include "features/payroll/payroll_providers.h"
#include "core/state/business_scoped.h"

#include "core/database/database_service.h"
#include "core/sync/back_office_mirrors.h"

namespace features::payroll {

AttendanceNotifier::AttendanceNotifier(PayrollRepository repository)
    : state::StateNotifier<AttendanceRecords>(DatabaseService::attendanceBox().values()),
      repository_(std::move(repository)) {}

AttendanceRecords AttendanceNotifier::reload() {
    setState(DatabaseService::attendanceBox().values());
    return state();
}

QCoro::Task<> AttendanceNotifier::setAttendance(QString staffId, DateTime day, QString status) {
    // Holds the notifier alive while the write is suspended, since the repository and the reload
    // afterwards both belong to it. The arguments are taken by value for the same reason: they
    // live in the coroutine frame.
    auto self = shared_from_this();
    co_await repository_.setAttendance(std::move(staffId), std::move(day), std::move(status));
    reload();
}

SalaryPaymentsNotifier::SalaryPaymentsNotifier(PayrollRepository repository)
    : state::StateNotifier<SalaryPayments>(DatabaseService::salaryPaymentsBox().values()),
      repository_(std::move(repository)) {}

SalaryPayments SalaryPaymentsNotifier::reload() {
    setState(DatabaseService::salaryPaymentsBox().values());
    return state();
}

QCoro::Task<> SalaryPaymentsNotifier::addPayment(SalaryPayment payment) {
    auto self = shared_from_this();
    // If the write throws, the reload is skipped and the exception reaches the awaiting caller,
    // with the published state unchanged.
    co_await repository_.addPayment(std::move(payment));
    reload();
}

QDate localDateOf(const DateTime &at) {
    // The conversion must come before the fields are read: 20:30 UTC is already 02:00 of the next
    // day at UTC+5:30.
    const DateTime local = at.toLocal();
    return QDate(local.year(), local.month(), local.day());
}

DateTime localMidnight(const QDate &day) {
    return DateTime::local(day.year(), day.month(), day.day());
}

DayRange payslipRangeOn(PayslipRange preset, const std::optional<DayRange> &custom, const QDate &today) {
    // Qt counts Monday as 1 and Sunday as 7. On Wednesday the 11th this steps back two days to the
    // 9th, so last week runs from the 2nd to the 8th.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    switch (preset) {
    case PayslipRange::thisWeek:
        break;
    case PayslipRange::lastWeek:
        return {monday.addDays(-7), monday.addDays(-1)};
    case PayslipRange::thisMonth:
        return {QDate(today.year(), today.month(), 1), today};
    case PayslipRange::custom:
        if (custom) {
            const QDate a = custom->first;
            const QDate b = std::min(custom->second, today);
            return a > b ? DayRange{b, a} : DayRange{a, b};
        }
        // Custom without a chosen range falls back to this week.
        break;
    }
    return {monday, today};
}

const state::Provider<DayRange> payslipRangeProvider("payslipRange", [](state::Ref &ref) {
    const PayslipRange preset = ref.watch(payslipRangePresetProvider);
    std::optional<DayRange> custom;
    // Watched only for the custom preset, so editing the custom range does not recompute the other
    // presets.
    if (preset == PayslipRange::custom) custom = ref.watch(payslipCustomRangeProvider);
    return payslipRangeOn(preset, custom, localDateOf(DateTime::now()));
});

const state::Provider<void> attendanceLiveSyncProvider("attendanceLiveSync", [](state::Ref &ref) {
    livesync::runAttendanceLiveSync(ref, [ref]() mutable {
        // The refresh can arrive after the provider is gone, so the ref is checked before it is
        // used.
        if (ref.mounted()) ref.notifier(attendanceProvider).reload();
    });
});
ZERBANO_BUSINESS_SCOPED(attendanceLiveSyncProvider, state::ScopedSlot::attendanceLiveSync);

const state::Provider<void> salaryPaymentLiveSyncProvider("salaryPaymentLiveSync", [](state::Ref &ref) {
    livesync::runSalaryPaymentLiveSync(ref, [ref]() mutable {
        if (ref.mounted()) ref.notifier(salaryPaymentsProvider).reload();
    });
});
ZERBANO_BUSINESS_SCOPED(salaryPaymentLiveSyncProvider, state::ScopedSlot::salaryPaymentLiveSync);

}  // namespace features::payroll
