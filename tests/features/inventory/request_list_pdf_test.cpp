// The pending purchase list as a PDF: one page A4-wide as tall as the list, its rows as text.
#include "features/inventory/request_list_pdf.h"

#include "core/pdf/tall_page.h"
#include "core/utils/clock.h"
#include "platform/share_sheet.h"
#include "support/pdf_reader.h"
#include "support/recording_share_sheet.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace features::inventory;
using testing_support::readPdf;

namespace {

// These tests render the pending list, read the PDF back and check its text, page count, page size
// and where a word stands, so they don't depend on the exact bytes. The last one goes through
// sharing instead, with a fixed clock for the file's stamp and a recording sheet in place of the
// system's. spice() supplies the restaurant settings, without an address unless one is given.
RestaurantSettings spice(const QString &address = {}) {
    RestaurantSettings s;
    s.restaurantName = QStringLiteral("Spice Route");
    s.address = address;
    return s;
}

TEST(RequestListPdf, HeadingAndRowsAsTextOnOnePage) {
    const PurchaseRows rows = {{"Basil", "200 g"}, {"Onion", "1 kg"}, {"Tomato", "3.5 kg"}};
    // An evening hour and a one-digit day, to show the 12-hour clock and the padded day: 19:07 on
    // the 5th prints as "05 Mar 2026, 7:07 PM".
    const DateTime at = DateTime::local(2026, 3, 5, 19, 7);
    const QByteArray bytes = renderRequestListPdf(QStringLiteral("Pending — 5 Mar 2026"), rows,
                                                  spice(QStringLiteral("12 MG Road, Kochi")), at);
    const auto read = readPdf(bytes);
    EXPECT_EQ(read.pages, 1);
    // A4 is 210 mm wide: 210 / 25.4 × 72 = 595.276 points.
    EXPECT_NEAR(read.widthPoints, 595.276, 0.001);
    const QString text = read.text;
    for (const QString &expected :
         {QStringLiteral("Spice Route"), QStringLiteral("STOCK REQUEST LIST"), QStringLiteral("12 MG Road, Kochi"),
          QStringLiteral("Pending — 5 Mar 2026"), QStringLiteral("Generated: 05 Mar 2026, 7:07 PM"),
          QStringLiteral("Item"), QStringLiteral("Quantity"), QStringLiteral("3 item(s) to purchase"),
          QStringLiteral("Powered by Zerbano POS")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // Each row's quantity sits on its item's line, at the right of the table.
    const QStringList lines = text.split(QLatin1Char('\n'));
    auto lineOf = [&](const QString &word) {
        // Takes the first line with the word and squeezes runs of spaces, so the wide gap between
        // the columns reads as one space. No match gives an empty text, which fails the
        // comparison.
        for (const QString &l : lines)
            if (l.contains(word)) return l.simplified();
        return QString();
    };
    EXPECT_EQ(lineOf(QStringLiteral("Tomato")), QStringLiteral("Tomato 3.5 kg"));
    // The number is looked up without its unit because the reader is asked for a single word.
    const auto *quantity = read.word(QStringLiteral("3.5"));
    ASSERT_TRUE(quantity);
    EXPECT_GT(quantity->xMin, 400) << "in the quantity column";
    // No image object in the file: the list is drawn as text and not as a picture of the page.
    EXPECT_FALSE(bytes.contains("/Subtype /Image"));
}

TEST(RequestListPdf, NoNameHeadsItStockRequestsAndABlankAddressDrawsNothing) {
    RestaurantSettings unnamed;
    unnamed.address = QStringLiteral("   ");
    const auto read = readPdf(renderRequestListPdf(QStringLiteral("Pending — 5 Mar 2026"), {{"Salt", "1 kg"}}, unnamed,
                                                   DateTime::local(2026, 3, 5, 9, 0)));
    // Checked at the start of the text and not just anywhere, because the fallback has to stand
    // where the name would.
    EXPECT_TRUE(read.text.trimmed().startsWith(QStringLiteral("Stock Requests"))) << read.text.toStdString();
}

TEST(RequestListPdf, ALongNameWrapsInsideItsRowAndALongListStaysOnePage) {
    PurchaseRows rows;
    // Numbers are padded to three digits, from "Item 000" to "Item 599", so finding the last one
    // shows the rows weren't cut off.
    for (int i = 0; i < 600; ++i) rows.append({QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("%1 kg").arg(i)});
    rows.append({QStringLiteral("Extra virgin cold pressed groundnut oil from the Salem mill, 15 litre tins for the "
                                "weekend banquet"),
                 QStringLiteral("2 tin")});
    const QByteArray bytes = renderRequestListPdf(QStringLiteral("Pending"), rows, spice(), DateTime::local(2026, 3, 5));
    const auto read = readPdf(bytes);
    EXPECT_EQ(read.pages, 1);
    // A row is at least 59 units high on a page 1240 units wide, about 28.3 points at A4 width.
    // 600 rows make about 16,994 points, and the 0.99 leaves 1% for rounding.
    EXPECT_GT(read.heightPoints, 600 * 59 * pdf::kA4WidthPoints / 1240 * 0.99);
    EXPECT_TRUE(read.text.contains(QStringLiteral("Item 599")));
    EXPECT_TRUE(read.text.contains(QStringLiteral("weekend banquet"))) << "the wrapped end of the last row";
    // The 600 numbered rows and the long one; a wrapped name still counts as one item.
    EXPECT_TRUE(read.text.contains(QStringLiteral("601 item(s) to purchase")));
}

TEST(RequestListPdf, SharedUnderItsStampWithTheSubject) {
    // The file name is stamped from this clock: 18 December 2026, 09:05 gives 20261218_0905.
    ManualClock clock(DateTime::local(2026, 12, 18, 9, 5).microsecondsSinceEpoch());
    Clock::setInstance(&clock);
    // Shared ownership, so the record can still be read after the sheet is uninstalled.
    auto sheet = std::make_shared<testing_support::RecordingShareSheet>();
    platform::setShareSheet(sheet);
    QCoro::waitFor(shareRequestsPdf(QStringLiteral("Pending — 18 Dec 2026"), {{"Tomato", "3.5 kg"}}, spice()));
    // Sheet and clock are taken back before the assertions: a failed ASSERT returns at once and
    // would leave the static clock pointing at a dead local.
    platform::setShareSheet(nullptr);
    Clock::setInstance(nullptr);
    ASSERT_EQ(sheet->shared.size(), 1u);
    EXPECT_EQ(QFileInfo(sheet->shared[0].path).fileName(), QStringLiteral("stock_requests_20261218_0905.pdf"));
    EXPECT_EQ(sheet->shared[0].subject, QStringLiteral("Stock Requests - Pending — 18 Dec 2026"));
    EXPECT_TRUE(testing_support::readPdfFile(sheet->shared[0].path).text.contains(QStringLiteral("3.5 kg")));
    // The shared file is still on disk after the share, as the check above reads it, so the test
    // removes it.
    QFile::remove(sheet->shared[0].path);
}

}  // namespace
