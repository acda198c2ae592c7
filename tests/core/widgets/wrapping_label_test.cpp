/*
 * Checks that a label which remembers its wrapped heights still answers as a plain QLabel would.
 * qlabelHeight() is the yardstick: it builds an ordinary label with the same settings and asks it.
 * Remembered heights can go wrong in two ways, and the tests cover both: a label changes after it
 * was asked, or two labels share a height though their settings differ. Each case therefore asks
 * once before the change, so that a stale or wrongly shared height is there to be returned.
 */
#include "core/widgets/wrapping_label.h"

#include <QFont>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

const QString kLong = QStringLiteral("This device's clock is set to +00:00, but the shop keeps +05:30. Bills would carry the wrong time.");

// The height a plain word-wrapped QLabel of the same text, font and margins gives.
int qlabelHeight(const WrappingLabel &like, int width) {
    // Settings that bear on the height are copied one by one; one that is left out here would make
    // the two labels differ for no fault of WrappingLabel. The text format is fixed to plain, so
    // this is no yardstick for a rich text label.
    QLabel label(like.text());
    label.setTextFormat(Qt::PlainText);
    label.setWordWrap(like.wordWrap());
    label.setFont(like.font());
    label.setContentsMargins(like.contentsMargins());
    label.setMargin(like.margin());
    label.setIndent(like.indent());
    label.setMinimumWidth(like.minimumWidth());
    label.setMaximumWidth(like.maximumWidth());
    label.setAlignment(like.alignment());
    label.setTextInteractionFlags(like.textInteractionFlags());
    return label.heightForWidth(width);
}

TEST(WrappingLabel, GivesAQLabelsHeightForEveryWidthAskedAgainOrNot) {
    WrappingLabel label(kLong);
    // More widths than it keeps, some asked again after others pushed them out.
    for (const int width : {60, 120, 300, 120, 900, 61, 62, 63, 64, 65, 66, 60, 2000, 0, 120, -1, -1})
        EXPECT_EQ(label.heightForWidth(width), qlabelHeight(label, width)) << width;
    // A guard on the comparison itself: the text really does wrap at 60, so the heights are not
    // all one number.
    EXPECT_GT(label.heightForWidth(60), label.heightForWidth(900));
}

TEST(WrappingLabel, WorksTheHeightOutAfreshWhenWhatItDependsOnChanges) {
    struct Case {
        const char *what;
        std::function<void(WrappingLabel &)> change;
    };
    const std::vector<Case> cases = {
        {"text", [](WrappingLabel &l) { l.setText(kLong + QStringLiteral(" ") + kLong); }},
        {"font", [](WrappingLabel &l) {
             QFont f = l.font();
             f.setPixelSize(30);
             l.setFont(f);
         }},
        {"contents margins", [](WrappingLabel &l) { l.setContentsMargins(40, 12, 40, 12); }},
        {"margin", [](WrappingLabel &l) { l.setMargin(20); }},
        {"indent", [](WrappingLabel &l) { l.setIndent(50); }},
        {"word wrap off", [](WrappingLabel &l) { l.setWordWrap(false); }},
    };
    for (const Case &c : cases) {
        WrappingLabel label(kLong);
        // Asked before the change so that there is a remembered height to go stale.
        const int before = label.heightForWidth(200);
        c.change(label);
        EXPECT_EQ(label.heightForWidth(200), qlabelHeight(label, 200)) << c.what;
        // Shows that the change matters at this width; otherwise the check above would pass with a
        // stale height too.
        EXPECT_NE(label.heightForWidth(200), before) << c.what;
    }
}

// Heights are shared among labels: one of the same text with other bounds still gets its own.
TEST(WrappingLabel, ALabelLikeAnotherGetsItsOwnHeightWhereItsBoundsDiffer) {
    struct Case {
        const char *what;
        std::function<void(WrappingLabel &)> change;
        // Whether the change must alter the height at width 200. The cases with false show that
        // labels which agree do get equal heights.
        bool differs;
    };
    const std::vector<Case> cases = {
        {"nothing", [](WrappingLabel &) {}, false},
        {"font", [](WrappingLabel &l) {
             QFont f = l.font();
             f.setPixelSize(30);
             l.setFont(f);
         }, true},
        {"contents margins", [](WrappingLabel &l) { l.setContentsMargins(40, 12, 40, 12); }, true},
        {"minimum width", [](WrappingLabel &l) { l.setMinimumWidth(600); }, true},
        {"indent", [](WrappingLabel &l) { l.setIndent(50); }, true},
        {"selectable", [](WrappingLabel &l) { l.setTextInteractionFlags(Qt::TextSelectableByMouse); }, false},
        {"rich text", [](WrappingLabel &l) {
             l.setTextFormat(Qt::RichText);
             l.setText(QStringLiteral("<h1>") + kLong + QStringLiteral("</h1>"));
         }, true},
    };
    for (const Case &c : cases) {
        const WrappingLabel first(kLong);
        // `first` is asked before `other` exists, so its height is there to be shared by mistake.
        const int shared = first.heightForWidth(200);
        WrappingLabel other(kLong);
        c.change(other);
        const int height = other.heightForWidth(200);
        // qlabelHeight() treats its text as plain, so the rich text case is checked only against
        // the shared height.
        if (other.textFormat() == Qt::PlainText) EXPECT_EQ(height, qlabelHeight(other, 200)) << c.what;
        if (c.differs) EXPECT_NE(height, shared) << c.what;
        else EXPECT_EQ(height, shared) << c.what;
    }
}

// Asked for no width in particular, a label's height depends on its widest width too.
TEST(WrappingLabel, ALabelLikeAnotherGetsItsOwnNaturalHeightWhereItsWidestDiffers) {
    const WrappingLabel first(kLong);
    const int shared = first.heightForWidth(-1);
    WrappingLabel narrow(kLong);
    // -1 names no width, so the maximum of 120 is what makes the text wrap into more lines.
    narrow.setMaximumWidth(120);
    EXPECT_EQ(narrow.heightForWidth(-1), qlabelHeight(narrow, -1));
    EXPECT_NE(narrow.heightForWidth(-1), shared);
    // Asked after the narrow label: a new label without a maximum must still get the first height,
    // not the narrow one's.
    EXPECT_EQ(WrappingLabel(kLong).heightForWidth(-1), shared);
}

}  // namespace
