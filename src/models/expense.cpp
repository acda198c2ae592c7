#include "models/expense.h"

#include "models/loose_map_read.h"
#include "models/map_read.h"
#include "models/map_write.h"

Expense Expense::fromMap(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("expense ") + textForm(map.value(QStringLiteral("id"))));
    Expense e;
    e.dateTime = loose::isoTextDate(r, QStringLiteral("dateTime")).value_or(DateTime::now());
    e.id = loose::text(r, QStringLiteral("id"));
    e.title = loose::text(r, QStringLiteral("title"));
    e.note = loose::text(r, QStringLiteral("note"));
    e.amount = r.amount(QStringLiteral("amount"));
    e.category = loose::text(r, QStringLiteral("category"), QStringLiteral("Other"));
    e.paymentMethod = loose::text(r, QStringLiteral("paymentMethod"), QStringLiteral("Cash"));
    e.tillSessionId = loose::text(r, QStringLiteral("tillSessionId"));
    return e;
}

QVariantMap Expense::toMap() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("amount"), amount},
            {QStringLiteral("category"), category},
            {QStringLiteral("paymentMethod"), paymentMethod},
            {QStringLiteral("note"), note},
            {QStringLiteral("dateTime"), mapval::iso(dateTime)},
            {QStringLiteral("tillSessionId"), tillSessionId}};
}

box::RecordBody ExpenseAdapter::write(const Expense &e) {
    box::RecordWriter w(typeId, 8);
    w.put(0, e.id).put(1, e.title).put(2, e.amount).put(3, e.category).put(4, e.paymentMethod).put(5, e.note);
    w.put(6, e.dateTime).put(7, e.tillSessionId);
    return std::move(w).finish();
}

Expense ExpenseAdapter::read(const box::RecordBody &body) {
    const box::RecordReader r(body, name);
    r.require({0, 1, 2, 6});
    Expense e;
    e.id = r.text(0);
    e.title = r.text(1);
    e.amount = r.number(2);
    e.category = r.text(3, QStringLiteral("Other"));
    e.paymentMethod = r.text(4, QStringLiteral("Cash"));
    e.note = r.text(5);
    e.dateTime = r.dateTime(6);
    e.tillSessionId = r.text(7);
    return e;
}
