#pragma once

// Recording a salary payment with its cash expense: both written side by side, bounded together
// at 10 s; afterwards both lists are read again from their boxes, and the payment counts as
// recorded only when both records are there (a cloud write still pending does not matter).

#include "core/state/providers.h"
#include "features/payroll/pay_sheet_model.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace features::payroll {

// The writes and look-ups the flow needs (tests give their own).
struct PayrollWrites {
    std::function<QCoro::Task<>(SalaryPayment)> addPayment;
    std::function<QCoro::Task<>(Expense)> addExpense;
    // Both lists read again from their boxes.
    std::function<void()> reload;
    std::function<bool(const QString &paymentId)> hasPayment;
    std::function<bool(const QString &expenseId)> hasExpense;
};
extern const state::Provider<PayrollWrites> payrollWritesProvider;

inline constexpr int64_t kPayLimitMs = 10'000;

struct PayAttempt {
    PayRecords records;
    PayProgress progress;
};

// Writes whichever of the two records is not stored yet; the sheet's message comes back.
QCoro::Task<QString> recordPay(PayrollWrites writes, std::shared_ptr<PayAttempt> attempt,
                               int64_t limitMs = kPayLimitMs);

}  // namespace features::payroll
