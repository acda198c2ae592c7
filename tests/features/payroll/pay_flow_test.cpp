/*
 * Covers paying a staff member: the pay sheet's text, the pair of records one payment produces,
 * and the flow that stores both. The flow tests hand recordPay a fake set of writes and a shared
 * PayAttempt, then move a manual clock until a message comes back. The attempt holds the records
 * and the progress made, so a second run on the same attempt can carry on from the first.
 */
#include "core/region/region_config.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "features/payroll/pay_flow.h"
#include "support/test_support.h"

#include <QSet>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace features::payroll;
using testing_support::drainEvents;

StaffMember ravi() {
    StaffMember m;
    m.id = "s1";
    m.name = "Ravi";
    return m;
}

TEST(PaySheetText, ByTypeAndPending) {
    // The pending line rounds to whole rupees while the amount field keeps the paise: 4500.5 shows
    // as ₹4,501 but fills in 4500.50. The amount is filled in for a salary with something pending;
    // at zero, below zero or for an advance it stays blank.
    struct Case {
        QString type;
        double pending;
        QString title, pendingLine, amount, button;
    } cases[] = {
        {"salary", 4500, "Pay salary · Ravi", "Pending: ₹4,500", "4500", "Pay & record"},
        {"salary", 4500.5, "Pay salary · Ravi", "Pending: ₹4,501", "4500.50", "Pay & record"},
        {"salary", 0, "Pay salary · Ravi", "Pending: ₹0", "", "Pay & record"},
        {"salary", -1200, "Pay salary · Ravi", "Advance outstanding: ₹1,200", "", "Pay & record"},
        {"advance", 4500, "Give advance · Ravi", "Pending: ₹4,500", "", "Give advance"},
    };
    for (const Case &c : cases) {
        const PaySheetText t = paySheetText(ravi(), c.type, c.pending, RegionConfig::india());
        EXPECT_EQ(t.title, c.title);
        EXPECT_EQ(t.pending, c.pendingLine);
        EXPECT_EQ(t.amount, c.amount) << c.pending;
        EXPECT_EQ(t.button, c.button);
        EXPECT_EQ(t.amountLabel, "Amount (₹)");
    }
    EXPECT_EQ(paySheetText(ravi(), "salary", 10, RegionConfig::uae()).amountLabel, "Amount (AED)");
    // Input with no usable number gives 0, and spaces around a number are ignored.
    EXPECT_EQ(typedAmount(" 3000 "), 3000);
    EXPECT_EQ(typedAmount(""), 0);
    EXPECT_EQ(typedAmount("."), 0);
}

TEST(PayRecords, APaymentAndItsCashSalaryExpenseShareAmountNoteAndTime) {
    const DateTime now = DateTime::local(2025, 6, 8, 19, 45);
    // Both payment types are booked as a "Salary" expense paid in cash; the type shows in the
    // payment's own field and in the expense title.
    for (const QString type : {"salary", "advance"}) {
        const PayRecords r = payRecords(ravi(), type, 3000, "June", now);
        EXPECT_EQ(r.payment.type, type);
        EXPECT_EQ(r.payment.staffId, "s1");
        EXPECT_EQ(r.payment.staffName, "Ravi");
        EXPECT_EQ(r.expense.title, (type == "salary" ? "Salary — Ravi" : "Advance — Ravi"));
        EXPECT_EQ(r.expense.category, "Salary");
        EXPECT_EQ(r.expense.paymentMethod, "Cash");
        // The expense is not tied to a till shift even though it is paid in cash.
        EXPECT_TRUE(r.expense.tillSessionId.isEmpty());
        EXPECT_EQ(r.payment.amount, r.expense.amount);
        EXPECT_EQ(r.payment.note, r.expense.note);
        EXPECT_EQ(r.payment.dateTime, r.expense.dateTime);
        // The two records go into different boxes, and each has its own id for the later check
        // that it was stored.
        EXPECT_NE(r.payment.id, r.expense.id);
        EXPECT_FALSE(r.payment.id.isEmpty());
    }
}

// Writes that store at once, fail, or never finish, with the boxes as two sets of ids.
struct FakeWrites {
    // storeThenHang puts the id in the box but finishes late, like a local save whose cloud write
    // is still pending. hang leaves the box untouched.
    enum class Way { store, fail, hang, storeThenHang };
    Way payment = Way::store;
    Way expense = Way::store;
    QSet<QString> payments, expenses;
    int paymentWrites = 0, expenseWrites = 0, reloads = 0;

    // The throw happens inside a coroutine, so it reaches whoever awaits the task, not the code
    // that calls the write. The 60 s delay outlasts the 20 s that run() can advance, so a hanging
    // write does not finish during a run.
    static QCoro::Task<> act(Way way, QSet<QString> *box, QString id) {
        if (way == Way::fail) throw std::runtime_error("disk full");
        if (way != Way::hang) box->insert(id);
        if (way == Way::hang || way == Way::storeThenHang) co_await async::delay(60'000);
    }
    // The callbacks hold a pointer to this object, so it must outlive the flow. Counters rise when
    // a write is called, whatever its outcome, and the Way is read at that moment, so a test can
    // change it between runs.
    PayrollWrites writes() {
        return PayrollWrites{
            [this](SalaryPayment p) {
                ++paymentWrites;
                return act(payment, &payments, p.id);
            },
            [this](Expense e) {
                ++expenseWrites;
                return act(expense, &expenses, e.id);
            },
            [this] { ++reloads; },
            [this](const QString &id) { return payments.contains(id); },
            [this](const QString &id) { return expenses.contains(id); }};
    }
};

class PayFlow : public ::testing::Test {
protected:
    std::shared_ptr<PayAttempt> attempt() {
        auto a = std::make_shared<PayAttempt>();
        a->records = payRecords(ravi(), "salary", 3000, "", DateTime::now());
        return a;
    }
    // Runs the flow, moving the clock on until it answers.
    QString run(FakeWrites &fake, std::shared_ptr<PayAttempt> a) {
        std::optional<QString> answer;
        // The lambda captures nothing, because its coroutine can outlast the temporary closure;
        // what it needs arrives as parameters kept in the coroutine frame.
        [](PayrollWrites w, std::shared_ptr<PayAttempt> a, std::optional<QString> *out) -> QCoro::Task<> {
            *out = co_await recordPay(std::move(w), std::move(a));
        }(fake.writes(), std::move(a), &answer);
        // Ready work runs before the clock moves, so a flow that can finish at once does so
        // without time passing. Up to 20 steps of 1 s go well past the flow's 10 s limit, and a
        // flow that still has not answered gives "no answer" rather than hanging the test.
        for (int i = 0; i < 20 && !answer; ++i) {
            drainEvents();
            if (!answer) clock->advance(1000);
        }
        drainEvents();
        return answer.value_or("no answer");
    }
    ScopedManualClock clock;
};

TEST_F(PayFlow, RecordedOnlyWhenBothRecordsAreStored) {
    using Way = FakeWrites::Way;
    // What counts is whether each id is in its box, not whether its write finished. A pending
    // cloud write is therefore a success, while a single stored record gives a message naming the
    // one that is missing.
    struct Case {
        const char *name;
        Way payment, expense;
        QString message;
    } cases[] = {
        {"both stored", Way::store, Way::store, "Payment recorded"},
        {"the cloud write still pending after 10 s", Way::storeThenHang, Way::store, "Payment recorded"},
        {"the expense box failed", Way::store, Way::fail,
         "Could not record payment: not stored (the salary payment is saved; its expense is not — tap again to save "
         "it)"},
        {"the payment box failed", Way::fail, Way::store,
         "Could not record payment: not stored (the expense is saved; the salary payment is not — tap again to save "
         "it)"},
        {"neither reached its box in 10 s", Way::hang, Way::hang, "Could not record payment: timed out"},
    };
    for (const Case &c : cases) {
        FakeWrites fake;
        fake.payment = c.payment;
        fake.expense = c.expense;
        auto a = attempt();
        EXPECT_EQ(run(fake, a), c.message) << c.name;
        // The lists are reloaded once whatever the outcome, since one record may have been stored
        // even when the other was not.
        EXPECT_EQ(fake.reloads, 1) << c.name;
        EXPECT_EQ(a->progress.done(), c.message == "Payment recorded") << c.name;
    }
}

// The second run gets the same attempt, so the payment marked as stored is skipped and the expense
// is written again under its first id. That gives one payment write and two expense writes, but
// one record in each box.
TEST_F(PayFlow, ARetryWritesOnlyTheMissingRecord) {
    FakeWrites fake;
    fake.expense = FakeWrites::Way::fail;
    auto a = attempt();
    run(fake, a);
    ASSERT_TRUE(a->progress.paymentStored);
    fake.expense = FakeWrites::Way::store;
    EXPECT_EQ(run(fake, a), "Payment recorded");
    EXPECT_EQ(fake.paymentWrites, 1);
    EXPECT_EQ(fake.expenseWrites, 2);
    EXPECT_EQ(fake.payments.size(), 1);
    EXPECT_EQ(fake.expenses.size(), 1);
}

}  // namespace
