#pragma once

#include "core/utils/date_time.h"
#include "models/payroll.h"
#include "models/staff.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// Attendance marks in the box "attendance" and salary payments in "salary_payments", with the
// pay rules: present days (a half day counts one half), a daily rate from the salary and its
// period, earned pay. Holds no state: every query reads the boxes anew. Both writes wait for
// their cloud push; its failure is only logged.
class PayrollRepository {
public:
    using AttendancePtr = std::shared_ptr<AttendanceRecord>;
    using PaymentPtr = std::shared_ptr<SalaryPayment>;

    // ---- attendance -------------------------------------------------------------------------
    // One mark per staff member and calendar day: a later mark of the day replaces the earlier.
    QCoro::Task<> setAttendance(QString staffId, DateTime day, QString status) const;
    // Staff id to status of every mark on `day`'s local calendar day.
    QMap<QString, QString> attendanceForDate(const DateTime &day) const;
    // Newest day first.
    std::vector<AttendancePtr> attendanceForStaff(const QString &staffId) const;
    // "present" counts 1, "half" 0.5, any other status 0; `from` and `to` bound the days, both included.
    double presentDays(const QString &staffId, const std::optional<DateTime> &from = std::nullopt,
                       const std::optional<DateTime> &to = std::nullopt) const;

    // ---- pay --------------------------------------------------------------------------------
    // "daily": the salary; "weekly": a seventh of it; anything else a thirtieth. Unrounded.
    static double perDay(const StaffMember &staff);
    // Present days of all time times the daily rate.
    double earned(const StaffMember &staff) const;
    QCoro::Task<> addPayment(SalaryPayment payment) const;
    // Salary and advances alike, of all time.
    double totalPaid(const QString &staffId) const;
    // Newest first.
    std::vector<PaymentPtr> paymentsForStaff(const QString &staffId) const;
};
