// The expenses screen (a day with expenses, an empty day), its form for a new and an edited till
// expense, the new-category and delete questions, the report sheet, and the day book on a day of
// profit, of loss and with nothing, for zerbano-screens.
#include "core/database/repositories/expenses_repository.h"
#include "core/state/provider_container.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/expenses/day_book_screen.h"
#include "features/expenses/expense_form_sheet.h"
#include "features/expenses/expenses_providers.h"
#include "features/expenses/expenses_screen.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QCoreApplication>

using namespace features::expenses;

namespace {

using screens::settle;

// A day of expenses (one paid from the till) on the fixture's today and one large rent yesterday.
void storeExpenses(FixtureRestaurant &r) {
    // One reading of the fixture's clock dates every row, so the gaps between the expenses stay
    // exact.
    const DateTime now = FixtureRestaurant::now(r.country());
    const bool uae = r.country() == QLatin1String("AE");
    // Each row carries an amount for both currencies and its age in minutes. Ages up to 320 reach
    // back 5 hours 20 minutes, so the first five rows share today's date only while the fixture's
    // clock stands later than that after midnight. The rent's 60 * 24 is exactly one day, the same
    // time yesterday.
    struct Row {
        const char *id, *title, *category, *paid;
        double inr, aed;
        int minutesAgo;
        const char *till;
    } rows[] = {
        {"e1", "Vegetables and herbs from the wholesale market", "Ingredients", "Cash", 2450, 180, 30, "shift-1"},
        {"e2", "Milk", "Ingredients", "UPI", 640, 45, 95, ""},
        {"e3", "Gas cylinder", "Gas", "Cash", 1850, 120, 200, ""},
        {"e4", "Fridge repair", "Maintenance", "Card", 3200, 260, 260, ""},
        {"e5", "Water cans", "Water", "Cash", 300, 25, 320, ""},
        {"e6", "Shop rent", "Rent", "Card", 45000, 9000, 60 * 24, ""},
    };
    for (const Row &row : rows) {
        Expense e;
        e.id = QString::fromLatin1(row.id);
        e.title = QString::fromUtf8(row.title);
        e.category = QString::fromLatin1(row.category);
        // In "AE" a UPI payment is stored as Card: Milk is 640 by UPI elsewhere and 45 by Card
        // there. Other methods pass through as they are.
        e.paymentMethod = uae && QLatin1String(row.paid) == QLatin1String("UPI") ? QStringLiteral("Card")
                                                                                 : QString::fromLatin1(row.paid);
        e.amount = uae ? row.aed : row.inr;
        e.dateTime = now.addSeconds(-60 * row.minutesAgo);
        // The id has to match the session in openShift, which ties the first expense to the open
        // shift. The other rows get an empty id.
        e.tillSessionId = QString::fromLatin1(row.till);
        r.runToEnd(ExpensesRepository().save(e));
    }
    // The rows went in through a repository built here, not through the notifier, so the notifier
    // has to load again to pick them up.
    r.container().notifier(expensesProvider).reload();
}

// Overrides the current session with a ready value, so the screens find a shift open without one
// being stored. Its id is the one the first expense row carries.
std::vector<state::Override> openShift() {
    CashSession shift;
    shift.sessionId = QStringLiteral("shift-1");
    shift.cashierName = QStringLiteral("Meera Nair");
    using Current = state::AsyncValue<std::optional<CashSession>>;
    return {features::dayclose::currentCashSessionProvider.overrideWithValue(Current::data(shift))};
}

// Puts together one registry entry. The expenses and the day are set before the screen is built,
// so its first refresh already shows the wanted day. An entry that passes no `state` leaves that
// callback empty.
screens::Entry entry(const QString &name, std::function<QWidget *(screens::Context &)> build, int daysBack = 0,
                     bool withExpenses = true, std::function<void(screens::Context &, QWidget *)> state = {}) {
    screens::Entry e;
    e.name = name;
    e.signIn = [](FixtureRestaurant &r) { r.signIn(r.ownerSession(), openShift()); };
    // The settings are captured by value because this runs after entry() has returned.
    e.build = [build, daysBack, withExpenses](screens::Context &c) {
        if (withExpenses) storeExpenses(c.restaurant);
        // Cut to midnight first, then moved back: daysBack 1 gives yesterday at 00:00.
        c.restaurant.container()
            .notifier(expenseDateProvider)
            .setState(FixtureRestaurant::now(c.restaurant.country()).startOfDay().addDays(-daysBack));
        return build(c);
    };
    e.state = std::move(state);
    return e;
}

QWidget *expensesScreen(screens::Context &c) {
    return new ExpensesScreen(c.restaurant.container());
}
QWidget *dayBook(screens::Context &c) {
    return new DayBookScreen(c.restaurant.container());
}

// The expenses screen, settled, with `act` done on it and what it opened settled too.
std::function<void(screens::Context &, QWidget *)> doing(std::function<void(ExpensesScreen *)> act) {
    // The cast is unchecked, so this fits only entries built by expensesScreen, never those built
    // by dayBook.
    return [act](screens::Context &, QWidget *s) {
        settle();
        act(static_cast<ExpensesScreen *>(s));
        settle();
    };
}

}  // namespace

void registerExpensesScreens(screens::Registry &registry) {
    registry.add(entry(QStringLiteral("expenses.day"), expensesScreen));
    registry.add(entry(QStringLiteral("expenses.emptyDay"), expensesScreen, 0, false));
    registry.add(entry(QStringLiteral("expenses.addForm"), expensesScreen, 0, true,
                       doing([](ExpensesScreen *s) { s->openForm(); })));
    // For this entry to show a till expense, 0 has to lead to "e1", the one stored row with a till
    // session. It is also the newest of the day.
    registry.add(entry(QStringLiteral("expenses.editTillForm"), expensesScreen, 0, true,
                       doing([](ExpensesScreen *s) { s->openForm(0); })));
    registry.add(entry(QStringLiteral("expenses.delete"), expensesScreen, 0, true,
                       doing([](ExpensesScreen *s) { s->confirmDelete(1); })));
    registry.add(entry(QStringLiteral("expenses.report"), expensesScreen, 0, true,
                       doing([](ExpensesScreen *s) { s->downloadReport(); })));
    // The form has to be open and settled before it can be looked up. The search starts at the
    // window because the sheet need not be a child of the screen, and without a form the step is
    // skipped.
    registry.add(entry(QStringLiteral("expenses.newCategory"), expensesScreen, 0, true, doing([](ExpensesScreen *s) {
                           s->openForm();
                           settle();
                           if (auto *form = s->window()->findChild<ExpenseFormSheet *>()) form->addCategory();
                       })));
    // "Water" is the category of the "e5" row, so the question is about a category that a stored
    // expense uses.
    registry.add(entry(QStringLiteral("expenses.removeCategory"), expensesScreen, 0, true, doing([](ExpensesScreen *s) {
                           s->openForm();
                           settle();
                           if (auto *form = s->window()->findChild<ExpenseFormSheet *>())
                               form->removeCategory(QStringLiteral("Water"));
                       })));
    registry.add(entry(QStringLiteral("dayBook.today"), dayBook));
    // Yesterday holds just the rent of the stored rows, 45000 or 9000 by country, against 8440 or
    // 630 for today's five together.
    registry.add(entry(QStringLiteral("dayBook.loss"), dayBook, 1));
    // Twenty days back and with storeExpenses skipped, so no expense from here falls on the day.
    registry.add(entry(QStringLiteral("dayBook.emptyDay"), dayBook, 20, false));
}
