#include "core/widgets/scroll_page.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

struct Shown {
    int left;
    int width;
};

// Where the column's content stands in a page `pageWidth` wide.
Shown columnIn(QWidget &page, QWidget *content, int pageWidth) {
    page.resize(pageWidth, 600);
    page.show();
    QApplication::processEvents();
    return {content->mapTo(&page, QPoint(0, 0)).x(), content->width()};
}

// The page keeps one width on a desktop and gives a phone its whole width; the column stands
// in the middle whatever the width, so a page never hugs the left edge of a till.
TEST(ScrollPage, ColumnIsCappedAndCentredAndFillsANarrowScreen) {
    struct Case {
        int pageWidth;
        int maxWidth;
        Shown expected;
    };
    const Case cases[] = {
        {1366, page_width::kColumn, {303, 760}},  // (1366 - 760) / 2
        {393, page_width::kColumn, {16, 361}},    // the side margins only
        {1366, page_width::kWide, {93, 1180}},
        {792, page_width::kColumn, {16, 760}},    // exactly the column and its margins
    };
    for (const Case &c : cases) {
        ScrollPage page(nullptr, c.maxWidth);
        page.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *content = new QLabel(QStringLiteral("Gross sales"));
        page.column()->addWidget(content);
        const Shown shown = columnIn(page, content, c.pageWidth);
        EXPECT_EQ(shown.left, c.expected.left) << c.pageWidth << " wide";
        EXPECT_EQ(shown.width, c.expected.width) << c.pageWidth << " wide";
    }
}

TEST(ScrollPage, StripBesideThePageStandsAsItsColumnDoes) {
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QLabel(QStringLiteral("Attendance"));
    column->addWidget(inPageColumn(bar, QMargins(16, 0, 16, 0)));
    const Shown shown = columnIn(page, bar, 1366);
    EXPECT_EQ(shown.left, 303);
    EXPECT_EQ(shown.width, 760);
}

}  // namespace
