#pragma once

#include "core/database/box/box_value.h"
#include "core/utils/date_time.h"

#include <QString>
#include <QVariantMap>

// One payment for the restaurant's running costs.
struct Expense {
    QString id;
    QString title;
    double amount = 0;
    QString category;
    QString paymentMethod;
    QString note;
    DateTime dateTime;
    QString tillSessionId;  // the shift whose drawer paid it; empty when not paid from a till

    box::Link boxLink{};

    // Missing category "Other", payment method "Cash"; a missing or unreadable date is now.
    // Throws MapReadError for a value of the wrong kind.
    static Expense fromMap(const QVariantMap &map);
    QVariantMap toMap() const;

    bool operator==(const Expense &) const = default;
};

struct ExpenseAdapter {
    static constexpr uint8_t typeId = 7;
    static constexpr const char *name = "Expense";
    static box::RecordBody write(const Expense &expense);
    static Expense read(const box::RecordBody &body);
};
