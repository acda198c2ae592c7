/*
 * Types into a text field through its input filters and checks three things together: the text
 * that got in, the message under the field, and whether the form may be saved. A refused key
 * leaves the text as it was but sets a message, and the form stays bad until text is taken out or
 * set afresh. Bounds work differently: the figure is accepted as typed, and the message and the
 * form's state follow its value. Each case builds its own shown page, because visibility decides
 * both what messageOf() returns and what formInputGood() counts.
 */
#include "core/region/region_config.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/field_bounds.h"
#include "core/widgets/money_input_formatter.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The message under a field, empty while none is shown.
QString messageOf(const AppTextField &field) {
    // The message label is known by its "tone" property. isVisible() is true only if the label's
    // parents are shown too, so this works on a shown page.
    for (QLabel *label : field.findChildren<QLabel *>())
        if (label->property("tone").toString() == QLatin1String("error"))
            return label->isVisible() ? label->text() : QString();
    // A text no test expects, so a field without such a label fails instead of passing as "no
    // message".
    return QStringLiteral("<no message label>");
}

struct Form {
    QWidget page;
    AppTextField *field = new AppTextField(QStringLiteral("Balance today"));
    explicit Form(QValidator *filter) {
        auto *column = new QVBoxLayout(&page);
        // The layout hands the field to the page as its child, so the page deletes it.
        column->addWidget(field);
        field->setInputFilter(filter);
        page.show();
        field->field()->setFocus();
    }
};

TEST(AppTextFieldInput, ARefusedKeySaysWhyAndTheFieldHoldsNoGoodValueUntilTextIsTakenOut) {
    // The message outlives good keys typed after the refused one: in "1,200" the comma is refused,
    // 200 still goes in, and the complaint about commas stands at the end.
    struct Case {
        const char *typed;
        const char *shown;
        const char *message;
    } cases[] = {
        {"5k", "5", "Numbers only: no letters, spaces or commas"},
        {"-5", "5", "No minus sign: enter a number of 0 or more"},
        {"12.345", "12.34", "Up to 2 decimals"},
        {"1.2.", "1.2", "Only one decimal point"},
        {"1,200", "1200", "Numbers only: no letters, spaces or commas"},
    };
    for (const Case &c : cases) {
        Form form(new MoneyInputFormatter);
        QTest::keyClicks(form.field->field(), QString::fromUtf8(c.typed));
        EXPECT_EQ(form.field->text(), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(messageOf(*form.field), QString::fromUtf8(c.message)) << c.typed;
        EXPECT_TRUE(form.field->field()->property("error").toBool()) << c.typed;
        EXPECT_FALSE(widgets::formInputGood(&form.page)) << c.typed << ": nothing is saved from it";
        EXPECT_FALSE(form.field->validate()) << c.typed;
        // Taking text out answers the message; what is then typed is meant.
        QTest::keyClick(form.field->field(), Qt::Key_Backspace);
        EXPECT_EQ(messageOf(*form.field), QString()) << c.typed;
        EXPECT_TRUE(widgets::formInputGood(&form.page)) << c.typed;
        EXPECT_TRUE(form.field->validate()) << c.typed;
    }
}

TEST(AppTextFieldInput, AFieldWithoutARefusalIsGoodAndAFreshTextClearsOne) {
    Form form(new MoneyInputFormatter);
    QTest::keyClicks(form.field->field(), QStringLiteral("5000.50"));
    EXPECT_EQ(messageOf(*form.field), QString());
    EXPECT_TRUE(widgets::formInputGood(&form.page));
    QTest::keyClicks(form.field->field(), QStringLiteral("x"));
    EXPECT_FALSE(widgets::formInputGood(&form.page));
    // Text set by code replaces what was typed, and clears the refusal with no Backspace needed.
    form.field->setText(QStringLiteral("20"));
    EXPECT_EQ(messageOf(*form.field), QString());
    EXPECT_TRUE(widgets::formInputGood(&form.page));
}

TEST(AppTextFieldInput, DigitsOnlyFieldsSayWhyAKeyWasRefused) {
    Form form(new DigitsOnlyValidator(4));
    QTest::keyClicks(form.field->field(), QStringLiteral("75a"));
    EXPECT_EQ(form.field->text(), QStringLiteral("75"));
    EXPECT_EQ(messageOf(*form.field), QStringLiteral("Digits only"));
    // Removes the 5 and the message with it, leaving "7". Of the next keys 5, 9 and 8 fill up the
    // four digits, and 1 and 2 are refused.
    QTest::keyClick(form.field->field(), Qt::Key_Backspace);
    QTest::keyClicks(form.field->field(), QStringLiteral("59812"));
    EXPECT_EQ(form.field->text(), QStringLiteral("7598"));
    EXPECT_EQ(messageOf(*form.field), QStringLiteral("At most 4 digits"));
}

TEST(AppTextFieldInput, QuantitiesTakeThreeDecimalsAndNoSign) {
    Form form(new QuantityInputFormatter);
    // The last 5 would be a fourth decimal, so the text stops at 1.250.
    QTest::keyClicks(form.field->field(), QStringLiteral("1.2505"));
    EXPECT_EQ(form.field->text(), QStringLiteral("1.250"));
    EXPECT_EQ(messageOf(*form.field), QStringLiteral("Up to 3 decimals"));
}

TEST(AppTextFieldInput, AFigureAboveItsBoundIsAnsweredAtOnceInTheRegionsDigits) {
    // The bound itself is allowed: 100000 gives no message while 100000.001 does. The bound in the
    // message is grouped as the region does it, 1,00,000 for India and 100,000 for the UAE.
    struct Case {
        const RegionConfig &region;
        bool quantity;
        const char *typed;
        const char *message;
    } cases[] = {
        {RegionConfig::india(), true, "100000", ""},
        {RegionConfig::india(), true, "100000.001", "Quantity can be at most 1,00,000"},
        {RegionConfig::india(), true, "99999999999999", "Quantity can be at most 1,00,000"},
        {RegionConfig::uae(), true, "100001", "Quantity can be at most 100,000"},
        {RegionConfig::india(), false, "10000000", ""},
        {RegionConfig::india(), false, "10000000.01", "Amount can be at most ₹1,00,00,000"},
        {RegionConfig::uae(), false, "10000001", "Amount can be at most AED 10,000,000"},
    };
    for (const Case &c : cases) {
        // The cast gives both branches of the conditional one pointer type; the two filter classes
        // are different types.
        Form form(c.quantity ? static_cast<QValidator *>(new QuantityInputFormatter) : new MoneyInputFormatter);
        if (c.quantity)
            widgets::limitToQuantity(form.field, c.region);
        else
            widgets::limitToAmount(form.field, c.region);
        QTest::keyClicks(form.field->field(), QString::fromUtf8(c.typed));
        const QString expected = QString::fromUtf8(c.message);
        EXPECT_EQ(messageOf(*form.field), expected) << c.typed;
        // The form is good exactly when no message is expected.
        EXPECT_EQ(widgets::formInputGood(&form.page), expected.isEmpty()) << c.typed;
        // Back within the bound, the message goes as the keys are taken out.
        form.field->field()->selectAll();
        // The whole text is selected, so this key replaces it and the figure becomes 5, within
        // each bound.
        QTest::keyClicks(form.field->field(), QStringLiteral("5"));
        EXPECT_EQ(messageOf(*form.field), QString()) << c.typed;
    }
}

TEST(AppTextFieldInput, HiddenFieldsDoNotHoldTheFormBack) {
    Form form(new MoneyInputFormatter);
    QTest::keyClicks(form.field->field(), QStringLiteral("5k"));
    // The refused key has left the form bad; hiding the field takes it out of the count.
    form.field->hide();
    EXPECT_TRUE(widgets::formInputGood(&form.page));
}

}  // namespace
