/*
 * Holds MeasuredLabel to the size hints of a plain QLabel. A first label is measured so that its
 * hints are kept, a second with the same text is changed in one way, and the second's hints are
 * compared with those of a QLabel given the same settings.
 */
#include "core/widgets/measured_label.h"

#include <QFont>
#include <QLabel>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A plain QLabel set up as `like` is.
std::pair<QSize, QSize> qlabelHints(const QLabel &like) {
    // Settings the hints may depend on are carried over one by one; a change made by a case but
    // not copied here would leave the reference behind and fail the comparison. sizeHint goes
    // first in the pair, minimumSizeHint second.
    QLabel label(like.text());
    label.setTextFormat(like.textFormat());
    label.setWordWrap(like.wordWrap());
    label.setFont(like.font());
    label.setContentsMargins(like.contentsMargins());
    label.setMargin(like.margin());
    label.setIndent(like.indent());
    label.setAlignment(like.alignment());
    label.setMinimumSize(like.minimumSize());
    label.setMaximumSize(like.maximumSize());
    return {label.sizeHint(), label.minimumSizeHint()};
}

// Each label is made after one measured alike, and then made to differ in one way: its hints
// are still QLabel's, never the ones kept for the first.
TEST(MeasuredLabel, GivesQLabelsHintsForEachTextFontAndBound) {
    struct Case {
        const char *what;
        std::function<void(QLabel &)> change;
    };
    const std::vector<Case> cases = {
        {"as it is", [](QLabel &) {}},
        {"text", [](QLabel &l) { l.setText(QStringLiteral("TODAY'S TOTAL SALES AND TAX")); }},
        {"font", [](QLabel &l) {
             QFont f = l.font();
             f.setPixelSize(28);
             l.setFont(f);
         }},
        {"letter spacing", [](QLabel &l) {
             QFont f = l.font();
             f.setLetterSpacing(QFont::AbsoluteSpacing, 3);
             l.setFont(f);
         }},
        {"margins", [](QLabel &l) { l.setContentsMargins(10, 20, 10, 20); }},
        {"indent", [](QLabel &l) { l.setIndent(30); }},
        {"least size", [](QLabel &l) { l.setMinimumSize(300, 60); }},
        {"word wrap", [](QLabel &l) {
             l.setWordWrap(true);
             l.setText(QStringLiteral("A long line of text that wraps onto more lines than one when it must"));
         }},
        {"rich text", [](QLabel &l) {
             l.setTextFormat(Qt::RichText);
             l.setText(QStringLiteral("<b>TODAY'S</b> TOTAL SALES"));
         }},
    };
    for (const Case &c : cases) {
        MeasuredLabel first(QStringLiteral("TODAY'S TOTAL SALES"));
        // Called for what it leaves behind, not for its result: without it there would be nothing
        // kept that second could wrongly pick up.
        static_cast<void>(first.sizeHint());
        MeasuredLabel second(QStringLiteral("TODAY'S TOTAL SALES"));
        c.change(second);
        const auto expected = qlabelHints(second);
        EXPECT_EQ(second.sizeHint(), expected.first) << c.what;
        EXPECT_EQ(second.minimumSizeHint(), expected.second) << c.what;
    }
}

}  // namespace
