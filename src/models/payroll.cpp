#include "models/payroll.h"

#include "models/loose_map_read.h"
#include "models/map_read.h"
#include "models/map_write.h"

QString AttendanceRecord::idFor(const QString &staffId, const DateTime &date) {
    const DateTime local = date.toLocal();
    return staffId + QLatin1Char('_') + QString::number(local.year()).rightJustified(4, QLatin1Char('0')) +
           QString::number(local.month()).rightJustified(2, QLatin1Char('0')) +
           QString::number(local.day()).rightJustified(2, QLatin1Char('0'));
}

AttendanceRecord AttendanceRecord::fromMap(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("attendance ") + textForm(map.value(QStringLiteral("id"))));
    AttendanceRecord a;
    a.id = loose::text(r, QStringLiteral("id"));
    a.staffId = loose::text(r, QStringLiteral("staffId"));
    a.date = loose::anyDate(r, QStringLiteral("date")).value_or(DateTime::now());
    a.markedAt = loose::anyDate(r, QStringLiteral("markedAt")).value_or(DateTime::now());
    a.status = loose::text(r, QStringLiteral("status"), QStringLiteral("absent"));
    return a;
}

QVariantMap AttendanceRecord::toMap() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("staffId"), staffId},
            {QStringLiteral("date"), mapval::iso(date)},
            {QStringLiteral("status"), status},
            {QStringLiteral("markedAt"), mapval::iso(markedAt)}};
}

box::RecordBody AttendanceRecordAdapter::write(const AttendanceRecord &a) {
    box::RecordWriter w(typeId, 5);
    w.put(0, a.id).put(1, a.staffId).put(2, a.date).put(3, a.status).put(4, a.markedAt);
    return std::move(w).finish();
}

AttendanceRecord AttendanceRecordAdapter::read(const box::RecordBody &body) {
    const box::RecordReader r(body, name);
    r.require({0, 1, 2, 3, 4});
    AttendanceRecord a;
    a.id = r.text(0);
    a.staffId = r.text(1);
    a.date = r.dateTime(2);
    a.status = r.text(3);
    a.markedAt = r.dateTime(4);
    return a;
}

SalaryPayment SalaryPayment::fromMap(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("salary payment ") + textForm(map.value(QStringLiteral("id"))));
    SalaryPayment p;
    p.id = loose::text(r, QStringLiteral("id"));
    p.staffId = loose::text(r, QStringLiteral("staffId"));
    p.staffName = loose::text(r, QStringLiteral("staffName"));
    p.note = loose::text(r, QStringLiteral("note"));
    p.amount = r.amount(QStringLiteral("amount"));
    p.dateTime = loose::anyDate(r, QStringLiteral("dateTime")).value_or(DateTime::now());
    p.type = loose::text(r, QStringLiteral("type"), QStringLiteral("salary"));
    return p;
}

QVariantMap SalaryPayment::toMap() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("staffId"), staffId},
            {QStringLiteral("staffName"), staffName},
            {QStringLiteral("amount"), amount},
            {QStringLiteral("dateTime"), mapval::iso(dateTime)},
            {QStringLiteral("note"), note},
            {QStringLiteral("type"), type}};
}

box::RecordBody SalaryPaymentAdapter::write(const SalaryPayment &p) {
    box::RecordWriter w(typeId, 7);
    w.put(0, p.id).put(1, p.staffId).put(2, p.staffName).put(3, p.amount).put(4, p.dateTime).put(5, p.note);
    w.put(6, p.type);
    return std::move(w).finish();
}

SalaryPayment SalaryPaymentAdapter::read(const box::RecordBody &body) {
    const box::RecordReader r(body, name);
    r.require({0, 1, 2, 3, 4});
    SalaryPayment p;
    p.id = r.text(0);
    p.staffId = r.text(1);
    p.staffName = r.text(2);
    p.amount = r.number(3);
    p.dateTime = r.dateTime(4);
    p.note = r.text(5);
    p.type = r.text(6, QStringLiteral("salary"));
    return p;
}
