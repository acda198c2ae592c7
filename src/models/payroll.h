#pragma once

#include "core/database/box/box_value.h"
#include "core/utils/date_time.h"

#include <QString>
#include <QVariantMap>

// A staff member's attendance mark for one calendar day; one record per member and day.
struct AttendanceRecord {
    QString id;  // "<staffId>_<yyyy><MM><dd>"
    QString staffId;
    DateTime date;   // the day, at local midnight
    QString status;  // "present", "half" or "absent"
    DateTime markedAt;

    box::Link boxLink{};

    // The record id of the staff member's day: the time of day plays no part.
    static QString idFor(const QString &staffId, const DateTime &date);

    // Missing status "absent"; a time that does not read is now.
    static AttendanceRecord fromMap(const QVariantMap &map);
    QVariantMap toMap() const;

    bool operator==(const AttendanceRecord &) const = default;
};

struct AttendanceRecordAdapter {
    static constexpr uint8_t typeId = 12;
    static constexpr const char *name = "AttendanceRecord";
    static box::RecordBody write(const AttendanceRecord &record);
    static AttendanceRecord read(const box::RecordBody &body);
};

// One salary or advance payment to a staff member.
struct SalaryPayment {
    QString id;
    QString staffId;
    QString staffName;
    double amount = 0;
    DateTime dateTime;
    QString note;
    QString type;  // "salary" or "advance"

    box::Link boxLink{};

    // Missing type "salary"; a time that does not read is now. Throws MapReadError for an
    // amount that is not a number.
    static SalaryPayment fromMap(const QVariantMap &map);
    QVariantMap toMap() const;

    bool isAdvance() const { return type == QLatin1String("advance"); }

    bool operator==(const SalaryPayment &) const = default;
};

struct SalaryPaymentAdapter {
    static constexpr uint8_t typeId = 13;
    static constexpr const char *name = "SalaryPayment";
    static box::RecordBody write(const SalaryPayment &payment);
    static SalaryPayment read(const box::RecordBody &body);
};
