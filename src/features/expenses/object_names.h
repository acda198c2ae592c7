/*
 * Gives the expense screens' controls their object names as shared constants, so the code that
 * sets a name and the code that looks it up use one spelling. Names that depend on a value known
 * only at run time come from small functions that join it to a fixed text. Being inline, each
 * constant is one object however many sources include it.
 */
#pragma once

// The controls of the expense screens that tests and people drive, as "<screen>.<control>".

#include <QString>

namespace features::expenses::names {

inline const QString dateBarBack = QStringLiteral("expenseDateBar.back");
inline const QString dateBarLabel = QStringLiteral("expenseDateBar.label");
inline const QString dateBarForward = QStringLiteral("expenseDateBar.forward");

// The bare word names the screen itself; its controls add a part after the dot.
inline const QString expenses = QStringLiteral("expenses");
inline const QString expensesAdd = QStringLiteral("expenses.add");
inline const QString expensesReport = QStringLiteral("expenses.report");
inline const QString expensesTotal = QStringLiteral("expenses.total");
inline const QString expensesEntries = QStringLiteral("expenses.entries");
inline const QString expensesEmpty = QStringLiteral("expenses.empty");
inline const QString expensesList = QStringLiteral("expenses.list");
// The report's rows sit in a sheet whose content is named "expenseReport", hence the different
// first part.
inline const QString reportDay = QStringLiteral("expenseReport.day");
inline const QString reportMonth = QStringLiteral("expenseReport.month");

inline const QString expenseForm = QStringLiteral("expenseForm");
inline const QString formTitle = QStringLiteral("expenseForm.title");
inline const QString formAmount = QStringLiteral("expenseForm.amount");
inline const QString formWhat = QStringLiteral("expenseForm.what");
inline const QString formNote = QStringLiteral("expenseForm.note");
// The category goes in unchanged, so "Rent" gives "expenseForm.category.Rent", with capitals and
// spaces kept.
inline QString formCategory(const QString &name) {
    return QStringLiteral("expenseForm.category.") + name;
}
inline const QString formNewCategory = QStringLiteral("expenseForm.newCategory");
// The middle part is "paid", not "payment": "Cash" gives "expenseForm.paid.Cash".
inline QString formPayment(const QString &method) {
    return QStringLiteral("expenseForm.paid.") + method;
}
inline const QString formTill = QStringLiteral("expenseForm.till");
inline const QString formSave = QStringLiteral("expenseForm.save");
inline const QString categoryName = QStringLiteral("newCategory.name");
inline const QString categoryAdd = QStringLiteral("newCategory.add");

inline const QString dayBook = QStringLiteral("dayBook");
inline const QString dayBookNet = QStringLiteral("dayBook.net");
// Written as one word after the dot, so amountOf(dayBookNet), which gives "dayBook.net.amount",
// does not yield this name.
inline const QString dayBookNetAmount = QStringLiteral("dayBook.netAmount");
inline const QString dayBookNetLabel = QStringLiteral("dayBook.netLabel");
inline const QString dayBookSales = QStringLiteral("dayBook.sales");
inline const QString dayBookExpenses = QStringLiteral("dayBook.expenses");
inline const QString dayBookStock = QStringLiteral("dayBook.stockUsed");
inline const QString dayBookBreakdown = QStringLiteral("dayBook.breakdown");
// A figure card's amount: "<card>.amount" ("dayBook.sales.amount").
inline QString amountOf(const QString &card) {
    return card + QStringLiteral(".amount");
}
// The i-th category line of the breakdown (from 0, largest amount first).
inline QString dayBookBreakdownRow(int i) {
    // Row 0 gives "dayBook.breakdown.0".
    return dayBookBreakdown + QLatin1Char('.') + QString::number(i);
}
inline const QString dayBookManage = QStringLiteral("dayBook.manageExpenses");

}  // namespace features::expenses::names
