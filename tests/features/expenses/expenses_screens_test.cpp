// The expenses screen, its form and report, and the day book, headless over the device's boxes.
#include "features/expenses/day_book_screen.h"
#include "features/expenses/expense_form_sheet.h"
#include "features/expenses/expense_list_model.h"
#include "features/expenses/expenses_providers.h"
#include "features/expenses/expenses_screen.h"
#include "features/expenses/object_names.h"

#include "core/database/repositories/bill_repository.h"
#include "core/firebase/client_cloud_store.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/overlay_host.h"
#include "features/dayclose/cash_session_providers.h"
#include "platform/share_sheet.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"
#include "support/pdf_reader.h"
#include "support/recording_share_sheet.h"
#include "support/screen_harness.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QTest>

using namespace features::expenses;

namespace {

const QSize kScreenSize(1366, 768);

// Joins the simulated device and cloud with a headless window. Tests store their data, make a
// container, then show a screen over it.
class ExpenseScreensTest : public testing_support::EngineWorld, public testing_support::ScreenHarness {
protected:
    // The clock stands at 15:07 on 10 March 2026, which decides what counts as today, the current
    // month and the report's file name.
    ExpenseScreensTest()
        : EngineWorld(DateTime::local(2026, 3, 10, 15, 7).microsecondsSinceEpoch()), ScreenHarness(kScreenSize) {
        till = device();
        use(till);
        FirebaseService::setStore(&gateway);
    }
    ~ExpenseScreensTest() override {
        // The window goes first because its screen uses the container. Pending work then settles
        // with the gateway still in place, and only after that are the two global pointers
        // cleared, before the members behind them are destroyed.
        closeWindow();
        settle();
        platform::setShareSheet(nullptr);
        FirebaseService::setStore(nullptr);
    }

    // Saves straight through the repository, past the form and the notifier, and waits for the
    // write to finish.
    void store(const QString &id, double amount, const DateTime &at, const QString &category = "Rent") {
        Expense e;
        e.id = id;
        e.title = id;
        e.amount = amount;
        e.category = category;
        e.paymentMethod = QStringLiteral("Cash");
        e.dateTime = at;
        run(ExpensesRepository().save(e));
    }
    // The cancelled flag and the payment method are open to the caller because the day book test
    // needs a void bill and a credit bill.
    void storeBill(const QString &id, double total, const DateTime &at, bool cancelled = false,
                   const QString &method = "Cash") {
        Bill b;
        b.id = id;
        b.billNumber = id;
        b.total = total;
        b.paymentMethod = method;
        b.dateTime = at;
        b.isCancelled = cancelled;
        run(BillRepository().save(b));
    }
    using EngineWorld::settle;
    // The shown one: a closed sheet stays around, hidden, until the event loop deletes it.
    template <typename T = QWidget>
    T *find(const QString &name) {
        return shown<T>(name);
    }

    firebase::ClientCloudStore gateway;
    testing_support::LocalBoxes boxes;
    testing_support::EngineDevice till;
    std::unique_ptr<state::ProviderContainer> owned;  // outlives the screen over it

    // Replaces any container made earlier in the test, so call it before showing a screen and not
    // while one still refers to the old container.
    state::ProviderContainer &makeContainer(std::vector<state::Override> overrides = {}) {
        openWindow(kScreenSize);
        owned = std::make_unique<state::ProviderContainer>(std::move(overrides));
        return *owned;
    }
    // A container whose till has shift "s1" open and not yet counted.
    state::ProviderContainer &withOpenShift() {
        CashSession shift;
        shift.sessionId = QStringLiteral("s1");
        using Current = state::AsyncValue<std::optional<CashSession>>;
        // The shift is supplied as ready data, so the till row does not depend on a stored cash
        // session.
        return makeContainer({features::dayclose::currentCashSessionProvider.overrideWithValue(Current::data(shift))});
    }
};

TEST_F(ExpenseScreensTest, AddingATillExpenseOnToday) {
    auto &container = withOpenShift();
    // An earlier date is set first, so that opening on today proves the screen resets it.
    container.notifier(expenseDateProvider).setState(DateTime::local(2026, 3, 2));
    auto *screen = show(new ExpensesScreen(container));
    EXPECT_EQ(container.read(expenseDateProvider), DateTime::local(2026, 3, 10)) << "opens on today";
    EXPECT_TRUE(screen->findChild<QWidget *>(names::expensesEmpty)->isVisibleTo(screen));

    screen->openForm();
    settle();
    auto *form = find<ExpenseFormSheet>(names::expenseForm);
    ASSERT_TRUE(form);
    // Saving with no amount is refused with a message, and the same form stays open for the steps
    // below.
    form->save();
    settle();
    EXPECT_EQ(snackText(), QStringLiteral("Enter a valid amount"));
    QTest::keyClicks(find<AppTextField>(names::formAmount)->field(), "450.5");
    // The title is left empty on purpose: the saved expense takes the category, Gas, as its title.
    form->selectCategory(QStringLiteral("Gas"));
    EXPECT_TRUE(form->findChild<QWidget *>(names::formTill)->isVisibleTo(form))
        << "an open, uncounted shift shows the till row";
    find<QAbstractButton>(names::formTill)->click();
    form->save();
    settle();
    const auto list = container.read(expensesProvider);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->title, QStringLiteral("Gas"));
    EXPECT_EQ(list[0]->amount, 450.5);
    EXPECT_EQ(list[0]->tillSessionId, QStringLiteral("s1"));
    // The clock does not move by itself in this world, so the saved time can be compared exactly.
    EXPECT_EQ(list[0]->dateTime, DateTime::now());
    EXPECT_FALSE(form->isVisible()) << "the sheet closed";
    ASSERT_EQ(screen->list().rowCount(), 1);
    auto *view = screen->findChild<QListView *>(names::expensesList);
    // visualRect gives viewport coordinates, so the click must go to the viewport and not to the
    // list view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
    settle();
    ASSERT_TRUE(find<QLabel>(names::formTitle));
    EXPECT_EQ(text(names::formTitle), QStringLiteral("Edit expense")) << "a tap on the tile edits it";
    EXPECT_EQ(text(names::expensesEntries), QStringLiteral("1 entries"));
}

// With a shift open, choosing UPI hides the till row but not its place: the note and Save stay
// under the finger.
TEST_F(ExpenseScreensTest, ChoosingUpiKeepsTheNoteAndSaveInPlace) {
    auto &container = withOpenShift();
    auto *screen = show(new ExpensesScreen(container));
    screen->openForm();
    settle();
    auto *form = find<ExpenseFormSheet>(names::expenseForm);
    ASSERT_TRUE(form);
    auto *save = find<QWidget>(names::formSave);
    auto *till = find<QWidget>(names::formTill);
    ASSERT_TRUE(save && till);
    EXPECT_TRUE(till->isVisibleTo(form));
    // Positions are measured relative to the form, so a move of the sheet itself would not count
    // as a shift of the button.
    const QPoint before = save->mapTo(form, QPoint(0, 0));
    // Cash comes last to show that the till row returns after being hidden, again without moving
    // Save.
    for (const char *method : {"UPI", "Card", "Cash"}) {
        find<QAbstractButton>(names::formPayment(QString::fromUtf8(method)))->click();
        settle();
        EXPECT_EQ(till->isVisibleTo(form), QByteArray(method) == "Cash") << method;
        EXPECT_EQ(save->mapTo(form, QPoint(0, 0)), before) << method;
    }
}

TEST_F(ExpenseScreensTest, ThisMonthsReportHoldsEveryExpenseOfTheMonth) {
    auto sheet = std::make_shared<testing_support::RecordingShareSheet>();
    platform::setShareSheet(sheet);
    auto &container = makeContainer();
    auto *screen = show(new ExpensesScreen(container));
    screen->downloadReport();
    settle();
    // The period is picked in a prompt that downloadReport opens, hence the settle before this
    // click.
    find<QAbstractButton>(names::reportMonth)->click();
    settle();
    EXPECT_EQ(snackText(), QStringLiteral("No expenses in this period"));
    EXPECT_TRUE(sheet->shared.empty());

    // Midnight on the 1st belongs to March, and midnight on 1 April does not.
    store("first-of-month", 10, DateTime::local(2026, 3, 1, 0, 0));
    // This lies three weeks after the current time, so the report must run to the end of the month
    // and not stop at today.
    store("end-of-month", 20, DateTime::local(2026, 3, 31, 23, 0));
    store("april", 30, DateTime::local(2026, 4, 1, 0, 0));
    store("today", 40, DateTime::local(2026, 3, 10, 9, 0));
    screen->downloadReport();
    settle();
    find<QAbstractButton>(names::reportMonth)->click();
    settle();
    ASSERT_EQ(sheet->shared.size(), 1u) << snackText().toStdString();
    EXPECT_TRUE(sheet->shared[0].path.endsWith("expenses_report_20260310_1507.pdf"));
    QFile file(sheet->shared[0].path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString pdf = testing_support::readPdf(file.readAll()).text;
    for (const char *title : {"first-of-month", "end-of-month", "today"}) EXPECT_TRUE(pdf.contains(title)) << title;
    EXPECT_FALSE(pdf.contains("april"));
}

TEST_F(ExpenseScreensTest, TheDayBookNetsSalesExpensesAndStockAndIgnoresNewBillsUntilItRereads) {
    const DateTime day = DateTime::local(2026, 3, 10);
    storeBill("b1", 1000, day.addSeconds(3600));
    // A credit bill counts as a sale on its day, so sales are 1000 + 500 = 1500.
    storeBill("b2", 500, day.addSeconds(7200), false, QStringLiteral("Credit"));
    // A cancelled bill is left out of sales; its large total would be plain to see in the net.
    storeBill("void", 9999, day.addSeconds(7200), true);
    // One minute before midnight, so it belongs to 9 March.
    storeBill("yesterday", 777, day.addSeconds(-60));
    store("rent", 300, day.addSeconds(3600), "Rent");
    store("gas", 900, day.addSeconds(3700), "Gas");
    // Dated 8 March, for the later step to a day with a single category.
    store("gas-before", 40, day.addDays(-2).addSeconds(3600), "Gas");
    auto &container = makeContainer();
    container.notifier(expenseDateProvider).setState(day);
    auto *screen = show(new DayBookScreen(container));
    EXPECT_TRUE(text(names::dayBookNetLabel).contains("NET PROFIT"));
    const QString net = text(names::dayBookNetAmount);
    EXPECT_TRUE(net.contains("300")) << net.toStdString() << " = 1500 - 1200";
    EXPECT_TRUE(screen->findChild<QWidget *>(names::dayBookBreakdown)->isVisibleTo(screen));
    QWidget *first = screen->findChild<QWidget *>(names::dayBookBreakdownRow(0));
    QWidget *second = screen->findChild<QWidget *>(names::dayBookBreakdownRow(1));
    ASSERT_TRUE(first && second);
    // Joins every label in a row, so the checks do not depend on which label holds the name and
    // which the amount.
    const auto rowText = [](QWidget *row) {
        QStringList texts;
        for (QLabel *label : row->findChildren<QLabel *>()) texts << label->text();
        return texts.join(' ');
    };
    EXPECT_TRUE(rowText(first).contains("Gas")) << "largest first: " << rowText(first).toStdString();
    EXPECT_TRUE(rowText(second).contains("Rent"));

    // Moving from two categories to one shows that the first row widget is reused with new figures
    // and the spare one is hidden, not destroyed; coming back shows it again.
    container.notifier(expenseDateProvider).setState(day.addDays(-2));
    settle();
    EXPECT_EQ(screen->findChild<QWidget *>(names::dayBookBreakdownRow(0)), first) << "rows are filled in place";
    EXPECT_TRUE(first->isVisibleTo(screen));
    EXPECT_TRUE(rowText(first).contains("Gas") && rowText(first).contains("40")) << rowText(first).toStdString();
    EXPECT_FALSE(second->isVisibleTo(screen)) << "one category on that day";
    container.notifier(expenseDateProvider).setState(day);
    settle();
    EXPECT_TRUE(second->isVisibleTo(screen));
    EXPECT_TRUE(rowText(second).contains("Rent"));

    storeBill("late", 5000, day.addSeconds(9000));
    settle();
    EXPECT_TRUE(text(names::dayBookNetAmount).contains("300")) << "bills are not followed";
    // Leaving the day and returning makes the screen read the bills again. 9 March has only the
    // 777 sale, so it is a profit too.
    container.notifier(expenseDateProvider).setState(day.addDays(-1));
    settle();
    EXPECT_TRUE(text(names::dayBookNetLabel).contains("NET PROFIT"));
    container.notifier(expenseDateProvider).setState(day);
    settle();
    // The late bill now counts: 1500 + 5000 - 1200 = 5,300.
    EXPECT_TRUE(text(names::dayBookNetAmount).contains("5,300"));

    // 5 March has no bills or expenses; a net of zero is still labelled a profit.
    container.notifier(expenseDateProvider).setState(day.addDays(-5));
    settle();
    EXPECT_TRUE(text(names::dayBookNetLabel).contains("NET PROFIT"));
    EXPECT_FALSE(screen->findChild<QWidget *>(names::dayBookBreakdown)->isVisibleTo(screen))
        << "an empty day has no breakdown";
}

// Every category's bar runs on a track of one length, whatever its amount is wide, so the shares
// compare by eye.
TEST_F(ExpenseScreensTest, TheDayBooksBreakdownBarsShareOneLength) {
    const DateTime day = DateTime::local(2026, 3, 10);
    // 12000 and 50 give amount texts of very different widths, which would squeeze one bar more
    // than the other if the amounts shared its space.
    store("rent", 12000, day.addSeconds(3600), "Rent");
    store("water", 50, day.addSeconds(3700), "Water");
    auto &container = makeContainer();
    container.notifier(expenseDateProvider).setState(day);
    auto *screen = show(new DayBookScreen(container));
    // Returns null when the row or its bar is missing, so the assertion below must come before any
    // width is read.
    auto barOf = [screen](int row) {
        QWidget *widget = screen->findChild<QWidget *>(names::dayBookBreakdownRow(row));
        return widget ? widget->findChild<QProgressBar *>() : nullptr;
    };
    ASSERT_TRUE(barOf(0) && barOf(1));
    // Two bars that were never laid out could both be 0 wide and pass as equal, so a real width is
    // required first.
    EXPECT_GT(barOf(0)->width(), 0);
    EXPECT_EQ(barOf(0)->width(), barOf(1)->width());
}

}  // namespace
