#pragma once

// The expenses report as a PDF: one page as tall as its content, drawn as text and vectors in
// the layout of a 1240-pixel-wide picture and printed A4-wide.

#include "core/database/repositories/expenses_repository.h"
#include "models/restaurant_settings.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

class RegionConfig;

namespace features::expenses {

// The document of the expenses (any order), the generated-at text and the period label.
QByteArray renderExpensesPdf(const ExpensesRepository::Expenses &expenses, const QString &generatedAt,
                             const QString &periodLabel, const RestaurantSettings &settings,
                             const RegionConfig &region);
// "expenses_report_<yyyyMMdd_HHmm>.pdf".
QString expensesPdfFileName(const DateTime &when);

// Draws the report now, writes it to the temporary folder and waits for the share sheet with the
// subject "Expenses Report - <period label>". A failure is thrown to the caller.
QCoro::Task<> shareExpensesPdf(ExpensesRepository::Expenses expenses, QString periodLabel, RestaurantSettings settings);

}  // namespace features::expenses
