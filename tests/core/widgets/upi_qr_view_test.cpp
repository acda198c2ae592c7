/*
 * Checks the payment code shown to a customer: the rounded amount in its title, the link it stands
 * for, and that a picture of the widget can be read back by a barcode reader. The last check runs
 * the zbarimg program, which has to be installed.
 */
#include "core/widgets/upi_qr_view.h"

#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(UpiQrView, TitleRoundsTheAmountToAWholeNumber) {
    EXPECT_EQ(UpiQrView::title(149.6), QStringLiteral("SCAN & PAY  ₹150"));
    // A half rounds up.
    EXPECT_EQ(UpiQrView::title(149.5), QStringLiteral("SCAN & PAY  ₹150"));
    EXPECT_EQ(UpiQrView::title(0), QStringLiteral("SCAN & PAY  ₹0"));
}

TEST(UpiQrView, AGrabbedCodeReadsBackAsThePaymentLink) {
    // The name has a space and an ampersand, which must be percent-encoded or the ampersand would
    // end the parameter; 1249.5 must come out with two decimals.
    UpiQrView view(QStringLiteral("spice@okaxis"), QStringLiteral("Spice & Co"), 1249.5, QStringLiteral("INV-0042"), 220);
    // A dark background behind the code: the grabbed picture has to stay readable on it.
    view.setStyleSheet(QStringLiteral("UpiQrView { background: #14181f; }"));
    view.setAttribute(Qt::WA_StyledBackground);
    view.show();
    EXPECT_EQ(view.link(),
              QStringLiteral("upi://pay?pa=spice@okaxis&pn=Spice%20%26%20Co&am=1249.50&cu=INR&tn=INV-0042"));
    EXPECT_EQ(view.findChild<QLabel *>(QStringLiteral("upiQr.caption"))->text(),
              QStringLiteral("Pay via GPay / PhonePe / Paytm / any UPI app"));
    QWidget *code = view.findChild<QWidget *>(QStringLiteral("upiQr.code"));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->size(), QSize(220, 220));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("upi.png"));
    ASSERT_TRUE(view.grab().save(file));
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), file});
    // Also false when the program could not be started.
    ASSERT_TRUE(zbar.waitForFinished(20000));
    // The reader ends its output with a line break, which trimmed() removes.
    EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), view.link());
}

}  // namespace
