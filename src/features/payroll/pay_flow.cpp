/*
 * Writes a salary payment and its expense, then judges the outcome by what the reloaded lists hold
 * and not by what the writes reported. payrollWritesProvider ties the operations to the two
 * notifiers, and recordPay starts those still needed. Progress stays in the shared PayAttempt, so
 * calling again with the same attempt repeats only the missing record.
 */
#include "features/payroll/pay_flow.h"

#include "core/utils/async.h"
#include "core/utils/result.h"
#include "features/expenses/expenses_providers.h"
#include "features/payroll/payroll_log.h"
#include "features/payroll/payroll_providers.h"

#include <algorithm>

namespace features::payroll {

namespace {

// "not stored" when one write failed (its cause goes to the log); empty when it went through (or
// was not needed).
QCoro::Task<QString> errorOf(std::function<QCoro::Task<>()> write) {
    // An empty function stands for a record stored by an earlier try. Exceptions become text here,
    // so a failed payment does not keep the expense from being awaited.
    if (!write) co_return QString();
    try {
        co_await write();
        co_return QString();
    } catch (...) {
        payrollLog(QStringLiteral("pay write failed: %1").arg(utils::currentCause()));
        co_return QStringLiteral("not stored");
    }
}

// QCoro tasks start running when they are created, so awaiting them in turn takes as long as the
// slower one, not the sum.
QCoro::Task<std::pair<QString, QString>> both(QCoro::Task<QString> first, QCoro::Task<QString> second) {
    QString a = co_await std::move(first);
    QString b = co_await std::move(second);
    co_return std::pair{a, b};
}

}  // namespace

const state::Provider<PayrollWrites> payrollWritesProvider("payrollWrites", [](state::Ref &ref) {
    // The callbacks keep this pointer, so the container must outlive every copy of PayrollWrites.
    state::ProviderContainer *container = &ref.container();
    PayrollWrites w;
    w.addPayment = [container](SalaryPayment p) { return container->notifier(salaryPaymentsProvider).addPayment(std::move(p)); };
    w.addExpense = [container](Expense e) { return container->notifier(expenses::expensesProvider).add(std::move(e)); };
    w.reload = [container] {
        container->notifier(salaryPaymentsProvider).reload();
        container->notifier(expenses::expensesProvider).reload();
    };
    w.hasPayment = [container](const QString &id) {
        const auto &all = container->read(salaryPaymentsProvider);
        return std::any_of(all.begin(), all.end(), [&](const auto &p) { return p->id == id; });
    };
    w.hasExpense = [container](const QString &id) {
        const auto &all = container->read(expenses::expensesProvider);
        return std::any_of(all.begin(), all.end(), [&](const auto &e) { return e->id == id; });
    };
    return w;
});

QCoro::Task<QString> recordPay(PayrollWrites writes, std::shared_ptr<PayAttempt> attempt, int64_t limitMs) {
    std::function<QCoro::Task<>()> paying, spending;
    if (!attempt->progress.paymentStored)
        paying = [writes, p = attempt->records.payment]() { return writes.addPayment(p); };
    if (!attempt->progress.expenseStored)
        spending = [writes, e = attempt->records.expense]() { return writes.addExpense(e); };
    // Both start at once; the bound covers the two together.
    auto waiting = both(errorOf(paying), errorOf(spending));
    const auto errors = co_await async::withTimeout(std::move(waiting), limitMs);
    // The reload has to come before the look-ups, which search the notifiers' lists by id. It also
    // runs after a timeout, so a record that did arrive still counts.
    writes.reload();
    attempt->progress.paymentStored = writes.hasPayment(attempt->records.payment.id);
    attempt->progress.expenseStored = writes.hasExpense(attempt->records.expense.id);
    QString error = QStringLiteral("timed out");
    if (errors) {
        // The error of the record that is missing (the payment's first).
        error = !attempt->progress.paymentStored ? errors->first : errors->second;
        // The write reported no failure, yet its record is not in the list.
        if (error.isEmpty()) error = QStringLiteral("not stored");
    }
    const QString message = payOutcomeMessage(attempt->progress, error);
    if (!attempt->progress.done()) payrollLog(message);
    co_return message;
}

}  // namespace features::payroll
