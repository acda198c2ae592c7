/*
 * Checks the attendance and pay sums of PayrollRepository and the way its two writes reach the box
 * and the cloud. Attendance marks feed presentDays(), which earned() multiplies by the daily rate
 * from perDay(); payments feed totalPaid() separately. Attendance is kept under one id per staff
 * member and day, so times of day must not affect marks or lookups.
 */
#include "core/database/repositories/payroll_repository.h"

#include "backoffice_fixture.h"
#include "cloud/value/timestamp.h"
#include "core/database/database_service.h"

#include <gtest/gtest.h>

namespace {

StaffMember staff(const QString &id, double salary, const QString &type) {
    StaffMember s;
    s.id = id;
    s.salaryAmount = salary;
    s.salaryType = type;
    return s;
}

SalaryPayment payment(const QString &id, const QString &staffId, double amount, const QString &type,
                      const DateTime &at) {
    SalaryPayment p;
    p.id = id;
    p.staffId = staffId;
    p.amount = amount;
    p.type = type;
    p.dateTime = at;
    return p;
}

class PayrollRepositoryTest : public BackOfficeTest {
protected:
    // Marks `staffId` with `status` on `count` days from `first` on.
    void mark(const QString &staffId, const DateTime &first, int count, const QString &status) {
        // The first day is included: a count of 3 marks first, first + 1 and first + 2.
        for (int i = 0; i < count; ++i) run(repo.setAttendance(staffId, first.addDays(i), status));
    }
    PayrollRepository repo;
};

// perDay() is static and needs no box, so this test runs without the fixture.
TEST(PayrollRates, DailyRateBySalaryPeriod) {
    struct Case {
        double salary;
        const char *type;
        double perDay;
    } cases[] = {
        {30000, "monthly", 1000},   {7000, "weekly", 1000},    {800, "daily", 800},        {30000, "Monthly", 1000},
        {800, "Daily", 800.0 / 30}, {31000, "", 31000.0 / 30}, {100, "weekly", 100.0 / 7}, {0, "daily", 0},
    };
    // "weekly" divides by 7 and "daily" takes the salary as it is; the rest, unknown and empty
    // types included, divides by 30. The match is exact, so "Daily" with 800 gives 800 / 30, about
    // 26.67, and not 800.
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(PayrollRepository::perDay(staff("s", c.salary, c.type)), c.perDay)
            << c.type << " " << c.salary;
    }
}

TEST_F(PayrollRepositoryTest, PresentDaysAndEarnedPay) {
    const DateTime march1 = DateTime::local(2025, 3, 1, 10);
    // The marks for s1 cover 1 to 20 March present, 21 to 23 half, 24 and 25 absent, and 26
    // "Present".
    mark("s1", march1, 20, "present");
    mark("s1", march1.addDays(20), 3, "half");
    mark("s1", march1.addDays(23), 2, "absent");
    mark("s1", march1.addDays(25), 1, "Present");  // not exactly "present"
    mark("s2", march1, 5, "present");

    // 20 full days plus 3 halves make 21.5; absent days and the unrecognised "Present" add
    // nothing, and the marks of s2 are left out.
    EXPECT_DOUBLE_EQ(repo.presentDays("s1"), 21.5);
    // 30000 / 30 = 1000 a day, times 21.5 days.
    EXPECT_DOUBLE_EQ(repo.earned(staff("s1", 30000, "monthly")), 21500);
    EXPECT_DOUBLE_EQ(repo.presentDays("nobody"), 0);

    // Both bounds are inclusive, count as whole days and may be missing. The first row has from
    // later than to by the clock, yet it still covers 21 March. The second takes the full 20 March
    // and the three halves, 2.5 in all. The last really runs backwards by a day and gives 0.
    struct Bounds {
        std::optional<DateTime> from, to;
        double days;
    } bounds[] = {
        {DateTime::local(2025, 3, 21, 23, 59), DateTime::local(2025, 3, 21, 0, 1), 0.5},  // one day: its half mark
        {DateTime::local(2025, 3, 20, 18), std::nullopt, 1 + 3 * 0.5},
        {std::nullopt, DateTime::local(2025, 3, 5), 5},
        {DateTime::local(2025, 3, 5), DateTime::local(2025, 3, 4), 0},
    };
    for (const Bounds &b : bounds) EXPECT_DOUBLE_EQ(repo.presentDays("s1", b.from, b.to), b.days);
}

TEST_F(PayrollRepositoryTest, ASecondMarkOfTheDayReplacesTheFirst) {
    run(repo.setAttendance("s1", DateTime::local(2025, 3, 10, 9), "present"));
    // Sets the clock apart from the 17:30 passed below, so the test can tell markedAt, taken from
    // the clock, from the day being marked.
    setNow(DateTime::local(2025, 3, 10, 18));
    run(repo.setAttendance("s1", DateTime::local(2025, 3, 10, 17, 30), "half"));

    ASSERT_EQ(DatabaseService::attendanceBox().count(), 1);
    const auto records = repo.attendanceForStaff("s1");
    ASSERT_EQ(records.size(), 1u);
    // The id joins the staff id and the day as yyyymmdd, which is why the second mark lands on the
    // first instead of adding a record.
    EXPECT_EQ(records[0]->id, "s1_20250310");
    // The stored date is cut to midnight.
    EXPECT_EQ(records[0]->date, DateTime::local(2025, 3, 10));
    EXPECT_EQ(records[0]->status, "half");
    EXPECT_EQ(records[0]->markedAt, DateTime::local(2025, 3, 10, 18));
    const auto pushed = stored(doc("attendance", "s1_20250310"));
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->value("status").toString(), "half");
    EXPECT_TRUE(pushed->value("serverSavedAt").canConvert<cloud::Timestamp>());
}

TEST_F(PayrollRepositoryTest, AttendanceOfADayAndOfAStaffMember) {
    run(repo.setAttendance("s1", DateTime::local(2025, 3, 10, 9), "present"));
    run(repo.setAttendance("s2", DateTime::local(2025, 3, 10, 23, 59), "absent"));
    // Marked out of order, the 12th before the 11th, so the list below can only come out newest
    // first by sorting.
    run(repo.setAttendance("s1", DateTime::local(2025, 3, 12), "half"));
    run(repo.setAttendance("s1", DateTime::local(2025, 3, 11), "present"));

    const QMap<QString, QString> expected{{"s1", "present"}, {"s2", "absent"}};
    // The lookup at 0:30 finds marks made at 9:00 and 23:59, because only the calendar day counts.
    EXPECT_EQ(repo.attendanceForDate(DateTime::local(2025, 3, 10, 0, 30)), expected);
    EXPECT_TRUE(repo.attendanceForDate(DateTime::local(2025, 3, 13)).isEmpty());
    QStringList days;
    for (const auto &r : repo.attendanceForStaff("s1")) days << r->id;
    EXPECT_EQ(days, QStringList({"s1_20250312", "s1_20250311", "s1_20250310"}));
}

TEST_F(PayrollRepositoryTest, PaymentsOfAllKindsCountAsPaid) {
    run(repo.addPayment(payment("p1", "s1", 2000, "advance", DateTime::local(2025, 3, 3))));
    run(repo.addPayment(payment("p2", "s1", 10000, "salary", DateTime::local(2025, 3, 31))));
    run(repo.addPayment(payment("p3", "s2", 500, "salary", DateTime::local(2025, 3, 5))));

    // The advance of 2000 and the salary of 10000 are added alike; the 500 belongs to s2.
    EXPECT_DOUBLE_EQ(repo.totalPaid("s1"), 12000);
    EXPECT_DOUBLE_EQ(repo.totalPaid("nobody"), 0);
    QStringList ids;
    for (const auto &p : repo.paymentsForStaff("s1")) ids << p->id;
    // Payments are listed latest first, so p2 of 31 March precedes p1 of 3 March.
    EXPECT_EQ(ids, QStringList({"p2", "p1"}));
    EXPECT_TRUE(stored(doc("salary_payments", "p2")));
}

TEST_F(PayrollRepositoryTest, BothWritesWaitForTheCloudWithTheRecordAlreadyStored) {
    device.setOffline(true);
    const auto marking = start(repo.setAttendance("s1", DateTime::local(2025, 3, 10), "present"));
    const auto paying = start(repo.addPayment(payment("p1", "s1", 100, "advance", DateTime::local(2025, 3, 10))));
    EXPECT_FALSE(*marking.done);
    EXPECT_FALSE(*paying.done);
    // The totals already include both records while their tasks still wait, so the box write comes
    // before the cloud write.
    EXPECT_DOUBLE_EQ(repo.presentDays("s1"), 1);
    EXPECT_DOUBLE_EQ(repo.totalPaid("s1"), 100);

    device.setOffline(false);
    EXPECT_TRUE(*marking.done);
    EXPECT_TRUE(*paying.done);
    EXPECT_TRUE(stored(doc("attendance", "s1_20250310")));
}

}  // namespace
