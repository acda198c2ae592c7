/*
 * Checks the QR codes on receipts from the module size up to the printed block. The lower tests
 * cover module size, QR version, picture and payment link on their own. The block tests let the
 * builder write printer bytes, read the picture back out of them and decode it with zbar, so they
 * prove that the code can be read and what it says. Text before and after the picture is compared
 * with the builder's bytes.
 */
#include "band_reader.h"
#include "core/printer/esc_pos_builder.h"
#include "core/printer/qr_blocks.h"
#include "core/scan_codes/qr_code.h"
#include "core/scan_codes/upi_link.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

// Holds the modules per side, the paper width in dots, the share of the width the code may take,
// and the expected dots per module.
struct ModuleCase {
    int modules, dots;
    double fraction;
    int k;
};

class QrModuleDots : public ::testing::TestWithParam<ModuleCase> {};

// The expected sizes include a border of 4 modules on each side. For 29 modules on 576 dots: 576 *
// 0.78 = 449.28, divided by 29 + 8 = 37 gives 12.1, so 12. For 177 modules on 384 dots at 0.46 the
// result is below 1, and the minimum of 3 wins over the share.
TEST_P(QrModuleDots, LargestWholeSizeThatFitsAtLeastThree) {
    const ModuleCase &c = GetParam();
    EXPECT_EQ(qr::moduleDots(c.modules, c.dots, c.fraction), c.k);
}

INSTANTIATE_TEST_SUITE_P(Cases, QrModuleDots,
                         ::testing::Values(ModuleCase{29, 576, 0.78, 12}, ModuleCase{37, 576, 0.78, 9},
                                           ModuleCase{29, 384, 0.78, 8}, ModuleCase{37, 384, 0.78, 6},
                                           ModuleCase{37, 384, 0.46, 3}, ModuleCase{37, 576, 0.46, 5},
                                           ModuleCase{177, 384, 0.46, 3}));

// Lower-case letters force byte mode, so one character costs one byte. Version 2 has 25 modules
// per side, and 3000 bytes are more than the largest version holds at this level.
TEST(QrCode, SmallestVersionAtLevelM) {
    // 14 bytes fit version 1 at level M; 15 need version 2.
    EXPECT_EQ(qr::encode(QString(14, QLatin1Char('a'))).version, 1);
    EXPECT_EQ(qr::encode(QString(15, QLatin1Char('a'))).version, 2);
    EXPECT_EQ(qr::encode(QString(15, QLatin1Char('a'))).modules, 25);
    EXPECT_THROW(qr::encode(QString(3000, QLatin1Char('a'))), qr::QrError);
}

// A blank bill number leaves out the whole tn part, while an empty name or id keeps its key with
// no value. The amount has two decimals in each case.
TEST(UpiLink, AmountsNamesAndNotes) {
    const std::pair<QString, QString> cases[] = {
        {buildUpiUri(" ", "Cafe & Bar", "cafe@upi", 100), "upi://pay?pa=cafe@upi&pn=Cafe%20%26%20Bar&am=100.00&cu=INR"},
        {buildUpiUri("", "", "", 0.5), "upi://pay?pa=&pn=&am=0.50&cu=INR"},
        {buildUpiUri("B 7", "Dhaba", "d@upi", 149.5), "upi://pay?pa=d@upi&pn=Dhaba&am=149.50&cu=INR&tn=B%207"},
    };
    for (const auto &[got, expected] : cases) EXPECT_EQ(got, expected);
}

TEST(QrCode, LevelLHoldsMoreInTheSameVersion) {
    // Version 1 holds 17 bytes at level L and 14 at M.
    EXPECT_EQ(qr::encode(QString(17, QLatin1Char('a')), qr::ErrorCorrection::L).version, 1);
    EXPECT_EQ(qr::encode(QString(17, QLatin1Char('a'))).version, 2);
    EXPECT_EQ(qr::encode(QString(7, QLatin1Char('a')), qr::ErrorCorrection::H).version, 1);
    EXPECT_EQ(qr::encode(QString(8, QLatin1Char('a')), qr::ErrorCorrection::H).version, 2);
}

TEST(QrCode, PictureHasQuietZoneAndWholeModules) {
    const QString link = buildUpiUri("INV-0042", "Spice Route", "spice@upi", 1249.5);
    const qr::Symbol s = qr::encode(link);
    const QImage img = qr::buildImage(link, 576);
    const int k = qr::moduleDots(s.modules, 576, 0.78);
    // For example, 37 modules at 9 dots give a picture of 45 * 9 = 405 pixels, with the first dark
    // pixel at 4 * 9 = 36.
    ASSERT_EQ(img.width(), (s.modules + 8) * k);
    EXPECT_EQ(img.pixelColor(4 * k - 1, 4 * k - 1), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(4 * k, 4 * k), QColor(Qt::black));  // finder pattern corner
    // The last pixel of the same module: the module is filled over its full k by k square.
    EXPECT_EQ(img.pixelColor(4 * k + k - 1, 4 * k + k - 1), QColor(Qt::black));
}

TEST(UpiLink, EncodesNameAndBillNumber) {
    EXPECT_EQ(buildUpiUri(" A/12 ", " Cafe & Co ", " shop@okaxis ", 249.5),
              "upi://pay?pa=shop@okaxis&pn=Cafe%20%26%20Co&am=249.50&cu=INR&tn=A%2F12");
    // The nearest double to 10.005 lies slightly above it, so two decimals give 10.01.
    EXPECT_EQ(buildUpiUri("  ", "Dhaba", "d@upi", 10.005), "upi://pay?pa=d@upi&pn=Dhaba&am=10.01&cu=INR");
}

UpiQrInput upi(double total) {
    // The name comes in with an HTML entity. The link must carry a plain ampersand, encoded as
    // %26.
    return UpiQrInput{true, "spice@upi", "Spice &amp; Route", "INV-7", total};
}

TEST(UpiQrBlock, DecodesToThePaymentLink) {
    for (int paper : {58, 80}) {
        EscPosBuilder b(paper);
        testing_support::runTask(appendUpiQr(b, upi(249.5)));
        const QList<BandRun> runs = readBandRuns(b.bytes());
        ASSERT_EQ(runs.size(), 1);
        EXPECT_EQ(zbarDecode(runs[0].image), "upi://pay?pa=spice@upi&pn=Spice%20%26%20Route&am=249.50&cu=INR&tn=INV-7");
        // The caption shows whole rupees, 249.50 as 250, while the link keeps the exact amount.
        EXPECT_TRUE(b.bytes().contains("SCAN TO PAY  Rs 250\n"));
        const QByteArray tail = b.bytes().mid(runs[0].end);
        // Compares everything after the picture, so extra output behind the caption would fail as
        // well.
        EXPECT_EQ(tail, QByteArray::fromHex("1b240000 1c2e") + "Pay via any UPI app\n");
        // rule, bold centred title, then centred not bold just before the bands
        EXPECT_EQ(b.bytes().mid(runs[0].start - 5, 5), QByteArray::fromHex("1b4500 1c2e"));
    }
}

TEST(UpiQrBlock, WholeRupeesHalvesUpAndNothingWithoutUpi) {
    EscPosBuilder b(80);
    testing_support::runTask(appendUpiQr(b, upi(249.49)));
    EXPECT_TRUE(b.bytes().contains("SCAN TO PAY  Rs 249\n"));

    // A total of zero or less gives no link, so there is nothing to pay and nothing to scan.
    for (UpiQrInput in : {upi(0), upi(-5)}) EXPECT_TRUE(upiQrLink(in).isEmpty());
    UpiQrInput noRegion = upi(100);
    noRegion.regionOffersUpi = false;
    UpiQrInput noId = upi(100);
    noId.upiId = "  ";
    for (const UpiQrInput &in : {noRegion, noId}) {
        EscPosBuilder none(80);
        testing_support::runTask(appendUpiQr(none, in));
        // Not even the rule or the title may be written, or the receipt would show a heading
        // without a code.
        EXPECT_TRUE(none.bytes().isEmpty());
    }
}

// An input that does print a block, for a points scheme and with no phone number. The tests copy
// it and change what they need.
LoyaltyQrInput loyalty() {
    return LoyaltyQrInput{true, true, "", "https://order.example/o/r1/j/b9", true, "Rs", 10, 0};
}

TEST(LoyaltyQrBlock, PointsCaptionAndJoinLink) {
    EscPosBuilder b(58);
    LoyaltyQrInput in = loyalty();
    in.moneyPerPoint = 2.5;
    testing_support::runTask(appendLoyaltyQr(b, in));
    const QList<BandRun> runs = readBandRuns(b.bytes());
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(zbarDecode(runs[0].image), "https://order.example/o/r1/j/b9");
    EXPECT_TRUE(b.bytes().contains("COLLECT YOUR POINTS\n"));
    // 32 columns: the caption wraps
    EXPECT_TRUE(b.bytes().mid(runs[0].end).contains("Scan to join - 1 point per Rs\n"));
    EXPECT_TRUE(b.bytes().mid(runs[0].end).contains("2.50 spent\n"));

    EscPosBuilder wide(80);
    testing_support::runTask(appendLoyaltyQr(wide, loyalty()));
    // The full caption has 38 characters and fits on one line of the wider paper. A whole amount
    // is written without decimals, 10 and not 10.00.
    EXPECT_TRUE(wide.bytes().contains("Scan to join - 1 point per Rs 10 spent\n"));
}

TEST(LoyaltyQrBlock, StampsAndTheCasesWithoutBlock) {
    LoyaltyQrInput stamps = loyalty();
    stamps.pointsScheme = false;
    stamps.stampsNeeded = 6;
    EscPosBuilder b(80);
    testing_support::runTask(appendLoyaltyQr(b, stamps));
    EXPECT_TRUE(b.bytes().contains("COLLECT YOUR STAMP\n"));
    EXPECT_TRUE(b.bytes().contains("Scan to join - free item every 6 visits\n"));

    // Each copy differs from the printing input in one field, so each condition is shown to
    // suppress the block by itself.
    LoyaltyQrInput member = loyalty(), noLink = loyalty(), off = loyalty(), noQr = loyalty();
    member.loyaltyPhone = "9876543210";
    noLink.joinLink = "  ";
    off.loyaltyEnabled = false;
    noQr.receiptQr = false;
    for (const LoyaltyQrInput &in : {member, noLink, off, noQr}) {
        EscPosBuilder none(80);
        testing_support::runTask(appendLoyaltyQr(none, in));
        EXPECT_TRUE(none.bytes().isEmpty());
    }
}

}  // namespace
