/*
 * Clicks through the bill confirmation dialog and checks the choice its coroutine hands back. A
 * helper starts that coroutine and returns a shared slot, which stays empty until the dialog
 * answers. The tests look up labels and buttons by object name under the window, click a button,
 * drain events so the coroutine can resume, and then read the slot.
 */
#include "core/widgets/app_button.h"
#include "features/cashier/panel/bill_confirm_dialog.h"
#include "support/test_support.h"

#include <QLabel>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace features::cashier;

namespace {

// Opens the dialog over a shown window; the answer lands in the returned slot.
std::shared_ptr<std::optional<BillConfirmChoice>> open(QWidget *window, BillConfirmLines lines) {
    auto answer = std::make_shared<std::optional<BillConfirmChoice>>();
    // The lambda captures nothing and takes its inputs as parameters, because a coroutine copies
    // parameters into its frame, while captures would vanish with the temporary lambda at the end
    // of this statement.
    [](QWidget *from, BillConfirmLines l, std::shared_ptr<std::optional<BillConfirmChoice>> out) -> QCoro::Task<> {
        auto asking = showBillConfirmDialog(from, std::move(l));
        *out = co_await asking;
    }(window, std::move(lines), answer);
    testing_support::drainEvents();
    return answer;
}

TEST(BillConfirmDialogTest, ShowsItsLinesAndAnswersTheTappedAction) {
    const BillConfirmLines lines{"Total: AED 175.00", "Discount: -AED 25.00 (12.50%)", "Payment: Cash",
                                 "Type: Dining - T4 S2"};
    struct Case {
        const char *button;
        BillConfirmChoice choice;
    } cases[] = {{"confirmBill.saveOnly", BillConfirmChoice::saveOnly},
                 {"confirmBill.printAndSave", BillConfirmChoice::printAndSave},
                 {"confirmBill.cancel", BillConfirmChoice::cancel}};
    for (const auto &c : cases) {
        // A new window per case keeps the lookups by name from finding the previous case's dialog.
        QWidget window;
        window.resize(1024, 768);
        window.show();
        auto answer = open(&window, lines);
        auto *discount = window.findChild<QLabel *>("confirmBill.discount");
        ASSERT_NE(discount, nullptr);
        EXPECT_EQ(discount->text(), *lines.discount);
        EXPECT_EQ(window.findChild<QLabel *>("confirmBill.type")->text(), lines.type);
        auto *button = window.findChild<AppButton *>(c.button);
        ASSERT_NE(button, nullptr) << c.button;
        QTest::mouseClick(button, Qt::LeftButton);
        testing_support::drainEvents();
        ASSERT_TRUE(answer->has_value()) << c.button;
        EXPECT_EQ(**answer, c.choice) << c.button;
        testing_support::drainEvents();
    }
}

TEST(BillConfirmDialogTest, WithoutADiscountThereIsNoDiscountLine) {
    QWidget window;
    window.resize(1024, 768);
    window.show();
    auto answer = open(&window, BillConfirmLines{"Total: AED 10.00", std::nullopt, "Payment: Card", "Type: Parcel"});
    EXPECT_EQ(window.findChild<QLabel *>("confirmBill.discount"), nullptr);
    QTest::mouseClick(window.findChild<AppButton *>("confirmBill.cancel"), Qt::LeftButton);
    testing_support::drainEvents();
    // The fallback differs from the expected choice, so a dialog that never answered fails here
    // instead of passing as a cancel.
    EXPECT_EQ(answer->value_or(BillConfirmChoice::printAndSave), BillConfirmChoice::cancel);
}

}  // namespace
