/*
 * Works out pay from two separate sets of records: attendance marks give the days worked, salary
 * payments the money handed out. setAttendance brings a mark's date to the start of its local day,
 * and the bounds in presentDays are widened to match. earned joins presentDays with perDay;
 * totalPaid is summed apart, and nothing here subtracts one from the other. The queries scan a
 * whole box and filter by staff id or day.
 */
#include "core/database/repositories/payroll_repository.h"

#include "core/database/database_service.h"
#include "core/database/repositories/box_then_cloud.h"
#include "core/database/repositories/dated_queries.h"
#include "core/firebase/firebase_service.h"

namespace {

// Both times go to local time before their dates are compared: at UTC+3, 22:30 UTC on the 4th and
// 01:00 local on the 5th are the same day.
bool sameCalendarDay(const DateTime &a, const DateTime &b) {
    const DateTime x = a.toLocal(), y = b.toLocal();
    return x.year() == y.year() && x.month() == y.month() && x.day() == y.day();
}

}  // namespace

// ---- attendance ------------------------------------------------------------------------------

QCoro::Task<> PayrollRepository::setAttendance(QString staffId, DateTime day, QString status) const {
    AttendanceRecord record;
    record.date = day.toLocal().startOfDay();
    // Built from staff and day, so marking a day again yields the same id. It needs the date set
    // above, and must come before `staffId` is moved away below.
    record.id = AttendanceRecord::idFor(staffId, record.date);
    record.staffId = std::move(staffId);
    record.status = std::move(status);
    record.markedAt = DateTime::now();
    QCoro::Task<> storing =
        box_then_cloud::putThenAwaitPush(DatabaseService::attendanceBox(), std::move(record),
                                         &FirebaseService::syncAttendance, QStringLiteral("syncAttendance"));
    co_await storing;
}

QMap<QString, QString> PayrollRepository::attendanceForDate(const DateTime &day) const {
    QMap<QString, QString> marks;
    for (const AttendancePtr &r : DatabaseService::attendanceBox().values()) {
        if (sameCalendarDay(r->date, day)) marks.insert(r->staffId, r->status);
    }
    return marks;
}

std::vector<PayrollRepository::AttendancePtr> PayrollRepository::attendanceForStaff(const QString &staffId) const {
    std::vector<AttendancePtr> records = DatabaseService::attendanceBox().values();
    std::erase_if(records, [&](const AttendancePtr &r) { return r->staffId != staffId; });
    return dated_queries::newestFirst(std::move(records), [](const AttendanceRecord &r) { return r.date; });
}

double PayrollRepository::presentDays(const QString &staffId, const std::optional<DateTime> &from,
                                      const std::optional<DateTime> &to) const {
    // The bounds grow to whole local days: 15:00 on the 3rd to 09:00 on the 5th becomes 00:00:00
    // on the 3rd to 23:59:59 on the 5th. Without this the mark of the 3rd, dated at midnight,
    // would fall out. A missing bound leaves that side open; `from` on a later day than `to` gives
    // 0.
    std::optional<DateTime> first, last;
    if (from) first = from->toLocal().startOfDay();
    if (to) {
        const DateTime d = to->toLocal();
        last = DateTime::local(d.year(), d.month(), d.day(), 23, 59, 59);
    }
    double days = 0;
    for (const AttendancePtr &r : DatabaseService::attendanceBox().values()) {
        if (r->staffId != staffId) continue;
        if (first && r->date.isBefore(*first)) continue;
        if (last && r->date.isAfter(*last)) continue;
        // One "present", one "half" and one mark of another status add up to 1.5.
        if (r->status == QLatin1String("present"))
            days += 1;
        else if (r->status == QLatin1String("half"))
            days += 0.5;
    }
    return days;
}

// ---- pay -------------------------------------------------------------------------------------

double PayrollRepository::perDay(const StaffMember &staff) {
    if (staff.salaryType == QLatin1String("daily")) return staff.salaryAmount;
    if (staff.salaryType == QLatin1String("weekly")) return staff.salaryAmount / 7;
    // Thirty days whatever the month's length: 9000 gives 300 a day, so 31 present days earn 9300.
    return staff.salaryAmount / 30;
}

// The rate comes from the record passed in and applies to past days too: 10 days at 300 earn 3000,
// and after a raise to 330 the same days earn 3300.
double PayrollRepository::earned(const StaffMember &staff) const {
    return presentDays(staff.id) * perDay(staff);
}

QCoro::Task<> PayrollRepository::addPayment(SalaryPayment payment) const {
    QCoro::Task<> storing =
        box_then_cloud::putThenAwaitPush(DatabaseService::salaryPaymentsBox(), std::move(payment),
                                         &FirebaseService::syncSalaryPayment, QStringLiteral("syncSalaryPayment"));
    co_await storing;
}

double PayrollRepository::totalPaid(const QString &staffId) const {
    double total = 0;
    for (const PaymentPtr &p : DatabaseService::salaryPaymentsBox().values()) {
        if (p->staffId == staffId) total += p->amount;
    }
    return total;
}

std::vector<PayrollRepository::PaymentPtr> PayrollRepository::paymentsForStaff(const QString &staffId) const {
    std::vector<PaymentPtr> payments = DatabaseService::salaryPaymentsBox().values();
    std::erase_if(payments, [&](const PaymentPtr &p) { return p->staffId != staffId; });
    return dated_queries::newestFirst(std::move(payments), [](const SalaryPayment &p) { return p.dateTime; });
}
