/*
 * Checks payment method names, first the built-in list that depends on a region flag, then the
 * screen that adds and removes custom names. The screen test is one story: each block starts from
 * the names stored by the block before it, so their order matters. Input goes in as clicks and key
 * presses, and results are read from the stored record, the snack text and the error label.
 */
#include "core/widgets/app_text_field.h"
#include "features/settings/payment_methods_model.h"
#include "features/settings/payment_methods_screen.h"
#include "page_fixture.h"

#include <QLineEdit>
#include <QTest>

namespace {

using namespace features::settings;

TEST(PaymentMethodsModel, UpiIsListedOnlyWhereTheRegionOffersIt) {
    EXPECT_EQ(builtInPaymentMethods(true), (QStringList{"Cash", "Card", "UPI", "Split", "Credit"}));
    EXPECT_EQ(builtInPaymentMethods(false), (QStringList{"Cash", "Card", "Split", "Credit"}));
}

class PaymentMethodsScreenTest : public settings_test::PageFixture {
protected:
    // Selecting everything first lets the new keys replace a refused name, which stays in the
    // field.
    void type(const QString &name) {
        QLineEdit *field = find<AppTextField>("paymentMethods.name")->field();
        field->selectAll();
        QTest::keyClicks(field, name);
    }
    // Only a visible label counts, so a hidden one that still holds an old error reads as no
    // error.
    QString nameError() {
        for (QLabel *label : find<AppTextField>("paymentMethods.name")->findChildren<QLabel *>())
            if (label->property("tone") == "error" && label->isVisible()) return label->text();
        return {};
    }
};

TEST_F(PaymentMethodsScreenTest, AddsTrimmedNamesRefusesBadOnesAndRemovesAfterAsking) {
    start();
    show(new PaymentMethodsScreen(*container_));
    EXPECT_NE(find("paymentMethods.empty"), nullptr);

    type("Bank Transfer");
    click("paymentMethods.add");
    EXPECT_EQ(stored()->customPaymentMethods, QStringList{"Bank Transfer"});
    EXPECT_EQ(snackText(), "\"Bank Transfer\" added — it is now on the cashier screen");
    EXPECT_EQ(find<AppTextField>("paymentMethods.name")->text(), "");

    // Differs from the stored "Bank Transfer" only in letter case, yet counts as a duplicate;
    // Return submits just as the add button does.
    type("bank transfer");
    QTest::keyClick(find<AppTextField>("paymentMethods.name")->field(), Qt::Key_Return);
    settle();
    EXPECT_EQ(nameError(), "\"bank transfer\" is already in the list");
    EXPECT_EQ(find<AppTextField>("paymentMethods.name")->text(), "bank transfer");  // kept for correcting
    QTest::keyClick(find<AppTextField>("paymentMethods.name")->field(), Qt::Key_Backspace);
    EXPECT_EQ(nameError(), "");  // any change clears it

    type("  Cheque  ");
    click("paymentMethods.add");
    EXPECT_EQ(stored()->customPaymentMethods, (QStringList{"Bank Transfer", "Cheque"}));
    EXPECT_NE(find("paymentMethods.method.1"), nullptr);

    // Cancelling keeps both names. Confirming removes index 0, "Bank Transfer", so "Cheque" is
    // left.
    click("paymentMethods.remove.0");
    click("confirmDialog.cancel");
    EXPECT_EQ(stored()->customPaymentMethods.size(), 2);
    click("paymentMethods.remove.0");
    click("confirmDialog.confirm");
    EXPECT_EQ(stored()->customPaymentMethods, QStringList{"Cheque"});
}

}  // namespace
