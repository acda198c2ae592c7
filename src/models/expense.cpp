/*
 * Moves an expense between the struct and its two stored forms, a keyed map and a numbered box
 * record. Both forms run through the same field list, so their fallbacks agree.
 */
#include "models/expense.h"

#include "models/loose_map_read.h"
#include "models/map_read.h"
#include "models/map_write.h"
#include "models/record_fields.h"

namespace {

using namespace record_fields;

// A stored time that does not read is the time of reading.
constexpr auto expenseFields = [](auto &e, auto &&field) {
    // The numbers belong to the box form and the names to the map form; changing either cuts the
    // field off from records already stored under it.
    field({0, "id", required | looseForm}, e.id);
    field({1, "title", required | looseForm}, e.title);
    field({2, "amount", required}, e.amount);
    field({3, "category", looseForm}, e.category, "Other");
    field({4, "paymentMethod", looseForm}, e.paymentMethod, "Cash");
    field({5, "note", looseForm}, e.note);
    field({6, "dateTime", required | textDate}, e.dateTime, DateTime::now());
    field({7, "tillSessionId", looseForm}, e.tillSessionId);
};

}  // namespace

Expense Expense::fromMap(const QVariantMap &map) {
    return record_fields::readMapNamed<Expense>(expenseFields, map, QStringLiteral("expense"));
}

QVariantMap Expense::toMap() const {
    return record_fields::toMap(*this, expenseFields);
}

// The type id written here must stay distinct from those of the other adapters.
box::RecordBody ExpenseAdapter::write(const Expense &e) {
    return record_fields::writeBox(e, expenseFields, typeId);
}

Expense ExpenseAdapter::read(const box::RecordBody &body) {
    return record_fields::readBox<Expense>(expenseFields, body, name);
}
