/*
 * Drives the row of single-digit boxes with real key events and checks the code they add up to,
 * the focus and the completed signal. Each test gets a fresh four-box widget, shown, active and
 * focused on box 0. Typing follows the focus from box to box, so a wrong focus move also shows up
 * as a wrong code. The masked test builds its own widget and never shows it.
 */
#include "core/widgets/pin_boxes.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Pin : ::testing::Test {
    PinBoxes pin{4};
    QStringList completions;
    void SetUp() override {
        QObject::connect(&pin, &PinBoxes::completed, [this](const QString &c) { completions << c; });
        pin.show();
        pin.activateWindow();
        // Key events go to the application's focus widget, which exists only once the window is
        // active. A failed wait ends SetUp before box 0 gets the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&pin));
        pin.box(0)->setFocus();
    }
    QWidget *focused() const { return QApplication::focusWidget(); }
    // Types as a person does: each key goes to the box that has the focus then.
    void type(const QString &keys) {
        // The focus is looked up again for each key, because the key before may have moved it.
        for (QChar ch : keys) QTest::keyClick(focused(), ch.toLatin1());
    }
};

TEST_F(Pin, EachDigitFillsItsBoxAndMovesOn) {
    type(QStringLiteral("1a2"));
    EXPECT_EQ(pin.code(), QStringLiteral("12"));
    EXPECT_EQ(focused(), pin.box(2));
    // Sent as text, since toLatin1() in type() would turn this character into 0.
    QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key_unknown, QStringLiteral("٣"), Qt::NoModifier);
    EXPECT_EQ(pin.code(), QStringLiteral("12"));  // an Arabic-Indic three is dropped
    type(QStringLiteral("4"));
    EXPECT_EQ(pin.code(), QStringLiteral("124"));
    type(QStringLiteral("7"));
    EXPECT_EQ(completions, QStringList{QStringLiteral("1247")});
}

TEST_F(Pin, BackspaceInAnEmptyBoxEmptiesTheOneBefore) {
    type(QStringLiteral("12"));
    ASSERT_EQ(focused(), pin.box(2));
    QTest::keyClick(focused(), Qt::Key_Backspace);
    EXPECT_EQ(pin.code(), QStringLiteral("1"));
    EXPECT_EQ(focused(), pin.box(1));
    QTest::keyClick(focused(), Qt::Key_Backspace);  // box 1 is empty now: box 0 goes
    EXPECT_EQ(pin.code(), QString());
    EXPECT_EQ(focused(), pin.box(0));
    QTest::keyClick(focused(), Qt::Key_Backspace);  // nothing before the first box
    EXPECT_EQ(focused(), pin.box(0));
}

TEST_F(Pin, PasteFillsFromTheCurrentBoxWithItsDigits) {
    // The digits are 98765; four boxes take 9876 and the 5 is left over.
    QApplication::clipboard()->setText(QStringLiteral(" 98-7 65"));
    QTest::keyClick(focused(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(pin.code(), QStringLiteral("9876"));
    EXPECT_EQ(completions.size(), 1);
    pin.clear();
    pin.box(2)->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("5"));
    QTest::keyClick(focused(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(pin.box(2)->text(), QStringLiteral("5"));
    EXPECT_EQ(focused(), pin.box(3));
}

TEST(PinBoxesMask, MaskedBoxesHideTheirDigits) {
    PinBoxes pin(6, true);
    EXPECT_EQ(pin.length(), 6);
    EXPECT_EQ(pin.box(0)->echoMode(), QLineEdit::Password);
    // Eight digits into six boxes: the last two are cut off.
    pin.setCode(QStringLiteral("12345678"));
    EXPECT_EQ(pin.code(), QStringLiteral("123456"));
}

}  // namespace
