/*
 * Converts attendance marks and salary payments to and from maps and box records, and derives the
 * id of an attendance day. Each record has one field table that its map functions and its adapter
 * share, so both stored forms keep the same fields and defaults. The readers take the id as stored
 * and do not derive it again, so whoever creates an attendance record must set it from the id
 * function.
 */
#include "models/payroll.h"

#include "models/loose_map_read.h"
#include "models/map_read.h"
#include "models/map_write.h"
#include "models/record_fields.h"

QString AttendanceRecord::idFor(const QString &staffId, const DateTime &date) {
    // The day is taken in local time, so the same instant can fall on different days, and give
    // different ids, on machines in different time zones.
    const DateTime local = date.toLocal();
    // Padding keeps the date part at eight digits and unambiguous: 11 January 2024 gives
    // "20240111" and 1 November "20241101", where unpadded both would be "2024111". Member "s1" on
    // the first day gets "s1_20240111".
    return staffId + QLatin1Char('_') + QString::number(local.year()).rightJustified(4, QLatin1Char('0')) +
           QString::number(local.month()).rightJustified(2, QLatin1Char('0')) +
           QString::number(local.day()).rightJustified(2, QLatin1Char('0'));
}

namespace {

using namespace record_fields;

// A stored time that does not read is the time of reading.
constexpr auto attendanceFields = [](auto &a, auto &&field) {
    field({0, "id", required | looseForm}, a.id);
    field({1, "staffId", required | looseForm}, a.staffId);
    field({2, "date", required | anyDate}, a.date, DateTime::now());
    // A mark without a status counts as absent, not as present.
    field({3, "status", required | looseForm}, a.status, "absent");
    field({4, "markedAt", required | anyDate}, a.markedAt, DateTime::now());
};

constexpr auto salaryPaymentFields = [](auto &p, auto &&field) {
    field({0, "id", required | looseForm}, p.id);
    field({1, "staffId", required | looseForm}, p.staffId);
    field({2, "staffName", required | looseForm}, p.staffName);
    field({3, "amount", required}, p.amount);
    field({4, "dateTime", required | anyDate}, p.dateTime, DateTime::now());
    field({5, "note", looseForm}, p.note);
    // Not marked required, unlike the amount and the time; a payment without a type reads as
    // "salary", so isAdvance() is false for it.
    field({6, "type", looseForm}, p.type, "salary");
};

}  // namespace

AttendanceRecord AttendanceRecord::fromMap(const QVariantMap &map) {
    return record_fields::readMapNamed<AttendanceRecord>(attendanceFields, map, QStringLiteral("attendance"));
}

QVariantMap AttendanceRecord::toMap() const {
    return record_fields::toMap(*this, attendanceFields);
}

box::RecordBody AttendanceRecordAdapter::write(const AttendanceRecord &a) {
    return record_fields::writeBox(a, attendanceFields, typeId);
}

AttendanceRecord AttendanceRecordAdapter::read(const box::RecordBody &body) {
    return record_fields::readBox<AttendanceRecord>(attendanceFields, body, name);
}

SalaryPayment SalaryPayment::fromMap(const QVariantMap &map) {
    return record_fields::readMapNamed<SalaryPayment>(salaryPaymentFields, map, QStringLiteral("salary payment"));
}

QVariantMap SalaryPayment::toMap() const {
    return record_fields::toMap(*this, salaryPaymentFields);
}

box::RecordBody SalaryPaymentAdapter::write(const SalaryPayment &p) {
    return record_fields::writeBox(p, salaryPaymentFields, typeId);
}

SalaryPayment SalaryPaymentAdapter::read(const box::RecordBody &body) {
    return record_fields::readBox<SalaryPayment>(salaryPaymentFields, body, name);
}
