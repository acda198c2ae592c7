/*
 * Drives the shared input widgets as a user would, with simulated clicks, keys and drags, and
 * checks the value, the signals and the feedback that come out. Drawing and wrapping are checked
 * by geometry or by comparing rendered pixels, which avoids stored pictures. Two pieces of state
 * reach beyond a single widget: the haptics observer, which HapticLog takes and gives up, and the
 * clock, which the gesture test replaces so that it can move time by hand.
 */
#include "core/sound/haptics.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/capitalised_words.h"
#include "core/widgets/chip_wrap.h"
#include "core/widgets/chips.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/hand_tap.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/picker_field.h"
#include "core/widgets/responsive_layout.h"
#include "core/widgets/segmented_switch.h"
#include "core/widgets/stepper.h"

#include "core/utils/clock.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Records the haptic kinds played while it lives. The observer holds `this`, so a log must stay
// where it was built, and the destructor clears the observer so that no later haptic writes to a
// dead vector.
struct HapticLog {
    std::vector<haptics::Kind> kinds;
    HapticLog() {
        haptics::setObserver([this](haptics::Kind k) { kinds.push_back(k); });
    }
    ~HapticLog() { haptics::setObserver({}); }
};

TEST(AppButton, LoadingShowsOnlyTheSpinnerAndTakesNoPresses) {
    HapticLog log;
    int runs = 0;
    AppButton button(QStringLiteral("Send KOT"), [&] { ++runs; });
    button.setButtonIcon(QIcon(QPixmap(18, 18)));
    button.resize(200, 48);
    button.show();
    // Loading empties both text and icon, so the button has to keep its label aside to bring it
    // back afterwards.
    button.setLoading(true);
    EXPECT_TRUE(button.text().isEmpty());
    EXPECT_TRUE(button.icon().isNull());
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(runs, 0);
    // A refused press must be silent as well: a tick would tell the user that it had counted.
    EXPECT_TRUE(log.kinds.empty());

    button.setLoading(false);
    EXPECT_EQ(button.text(), QStringLiteral("Send KOT"));
    QTest::mouseClick(&button, Qt::LeftButton);
    // One run, not three: the mouse and key presses made while loading were dropped, not saved up.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(log.kinds, std::vector<haptics::Kind>{haptics::Kind::lightImpact});
}

// A missing action is no reason to grey the button out. The press still gives its haptic and
// nothing else happens.
TEST(AppButton, WithoutAnActionItLooksEnabledAndOnlyTicks) {
    HapticLog log;
    AppButton button(QStringLiteral("Later"));
    button.show();
    EXPECT_TRUE(button.isEnabled());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(log.kinds.size(), 1u);
}

TEST(AppButton, FillWidthSpansItsParentAndNaturalWidthFitsItsLabel) {
    QWidget parent;
    auto *row = new QHBoxLayout(&parent);
    // Without margins the row offers its full 600 pixels, so the button's width can be compared
    // with the parent's exactly.
    row->setContentsMargins(0, 0, 0, 0);
    auto *fill = new AppButton(QStringLiteral("Pay"));
    fill->setFillWidth();
    row->addWidget(fill);
    parent.resize(600, 80);
    parent.show();
    EXPECT_EQ(fill->width(), 600);

    AppButton natural(QStringLiteral("Pay"));
    // Showing a top-level widget that was never resized gives it its size hint, which is what the
    // last check relies on.
    natural.show();
    EXPECT_LT(natural.width(), 200);
    EXPECT_EQ(natural.width(), natural.sizeHint().width());
}

TEST(AppButton, OutlinedAndColouredVariants) {
    auto *outlined = AppButton::outlined(QStringLiteral("Cancel"));
    // The variant is kept as a dynamic property, where a style sheet can select on it.
    EXPECT_EQ(outlined->property("variant").toString(), QStringLiteral("outlined"));
    auto *primary = AppButton::primary(QStringLiteral("Save"));
    EXPECT_EQ(primary->property("variant").toString(), QStringLiteral("filled"));
    primary->setColor(QColor(Qt::red));
    EXPECT_TRUE(primary->styleSheet().contains(QStringLiteral("#ff0000")));
    // Clearing the colour empties the widget's own style sheet, so no override is left behind on
    // the button.
    primary->setColor(std::nullopt);
    EXPECT_TRUE(primary->styleSheet().isEmpty());
    // The factories return buttons without a parent, so nothing else deletes these two.
    delete outlined;
    delete primary;
}

// Unfinished amounts such as "", "." and "12." must pass, because each is a stage of typing a
// valid one. Signs, separators, exponents, spaces and digits of other scripts are refused; leading
// zeros are not.
TEST(MoneyInputFormatter, AcceptsAmountsOfTwoDecimalsAtMost) {
    const std::pair<QString, bool> cases[] = {
        {"", true},       {"12", true},      {"12.", true},      {".5", true},     {".", true},
        {"12.50", true},  {"9.99", true},    {"12.505", false},  {"1,200", false}, {"-5", false},
        {"1.2.3", false}, {"12a", false},    {" 12", false},     {"١٢", false},    {"१२", false},
        {"1e5", false},   {"0009.1", true},
    };
    for (const auto &[text, ok] : cases) EXPECT_EQ(MoneyInputFormatter::accepts(text), ok) << text.toStdString();
    // format takes the old text and the proposed one, and returns the old when the proposal is
    // refused. An empty proposal is accepted, so it does not fall back to 9.99.
    EXPECT_EQ(MoneyInputFormatter::format("9.99", "9.991"), QStringLiteral("9.99"));
    EXPECT_EQ(MoneyInputFormatter::format("9.99", ""), QString());
}

TEST(MoneyInputFormatter, ARejectedEditKeepsTheFieldsTextAndCursor) {
    QLineEdit field;
    // QLineEdit does not take ownership of a validator; making the field its parent is what frees
    // it.
    field.setValidator(new MoneyInputFormatter(&field));
    field.show();
    QTest::keyClicks(&field, QStringLiteral("9.99"));
    field.setCursorPosition(2);
    QTest::keyClicks(&field, QStringLiteral("5"));  // would make "9.599"
    EXPECT_EQ(field.text(), QStringLiteral("9.99"));
    EXPECT_EQ(field.cursorPosition(), 2);
    field.selectAll();
    // Clearing the field passes through the empty text, so refusing that would leave the user
    // unable to delete the amount.
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), QString());
    QTest::keyClicks(&field, QStringLiteral("."));
    EXPECT_EQ(field.text(), QStringLiteral("."));
}

// The limit works while typing: a fifth digit is Invalid, not merely incomplete, so a field with
// this validator never takes it in. Digits of other scripts fail although Unicode counts them as
// digits.
TEST(DigitsOnlyValidator, TakesOnlyAsciiDigitsUpToItsLength) {
    EXPECT_TRUE(DigitsOnlyValidator::isDigits(QStringLiteral("0123456789")));
    EXPECT_FALSE(DigitsOnlyValidator::isDigits(QStringLiteral("٣")));  // Arabic-Indic three
    EXPECT_FALSE(DigitsOnlyValidator::isDigits(QStringLiteral("۳")));  // extended Arabic-Indic
    DigitsOnlyValidator four(4);
    QString text = QStringLiteral("12345");
    int pos = 0;
    EXPECT_EQ(four.validate(text, pos), QValidator::Invalid);
    text = QStringLiteral("1234");
    EXPECT_EQ(four.validate(text, pos), QValidator::Acceptable);
}

TEST(Stepper, StaysWithinItsBoundsAndDisablesTheButtonAtABound) {
    // The arguments are minimum, maximum and starting value.
    Stepper stepper(1, 3, 2);
    std::vector<int> seen;
    QObject::connect(&stepper, &Stepper::valueChanged, [&](int v) { seen.push_back(v); });
    stepper.show();
    QTest::mouseClick(stepper.plusButton(), Qt::LeftButton);
    EXPECT_EQ(stepper.value(), 3);
    EXPECT_FALSE(stepper.plusButton()->isEnabled());
    QTest::mouseClick(stepper.plusButton(), Qt::LeftButton);
    // A value set from code is clamped as well and is announced by the same signal: -10 arrives as
    // 1.
    stepper.setValue(-10);
    EXPECT_EQ(stepper.value(), 1);
    EXPECT_FALSE(stepper.minusButton()->isEnabled());
    // The second press on plus changed nothing and so sent nothing; a repeated 3 would show up
    // here.
    EXPECT_EQ(seen, (std::vector<int>{3, 1}));
    // The constructor clamps its starting value too, 100 becoming 9.
    Stepper clamped(5, 9, 100);
    EXPECT_EQ(clamped.value(), 9);
}

// A step that would pass the bound is shortened, not refused: 360 + 15 stops at 365. The next step
// down counts from there and gives 350, so the values need not return to the earlier multiples.
TEST(Stepper, AStepIsClampedAtTheBound) {
    Stepper days(0, 365, 345);
    days.setStep(15);
    days.show();
    QTest::mouseClick(days.plusButton(), Qt::LeftButton);
    EXPECT_EQ(days.value(), 360);
    QTest::mouseClick(days.plusButton(), Qt::LeftButton);
    EXPECT_EQ(days.value(), 365);
    EXPECT_FALSE(days.plusButton()->isEnabled());
    QTest::mouseClick(days.minusButton(), Qt::LeftButton);
    EXPECT_EQ(days.value(), 350);
}

// At its natural width the value is drawn whole: the same pixels as in a field with room to
// spare, not cut short with an ellipsis. Empty, it shows its hint and still answers a tap.
TEST(PickerField, ShowsItsWholeValueAtItsNaturalWidthAndItsHintWhileEmpty) {
    // Renders the field without showing it. The white fill gives both pictures the same ground, so
    // any difference comes from what the field itself paints.
    const auto picture = [](PickerField &field, int width) {
        field.resize(width, field.sizeHint().height());
        QImage image(field.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        field.render(&image);
        return image;
    };
    for (const char *value : {"14 Mar 2026", "Fresh Farms Traders", "No cash moved (goods only)"}) {
        PickerField field(QStringLiteral("Tap to select…"));
        field.setText(QString::fromUtf8(value));
        const int natural = field.sizeHint().width();
        const QImage tight = picture(field, natural);
        const QImage roomy = picture(field, natural + 200);
        // The 44 pixels at the right are left out because the chevron moves with the right edge,
        // so that part differs between the two widths in any case.
        const QRect words(0, 0, natural - 16 - 20 - 8, tight.height());  // up to the chevron's gap
        EXPECT_EQ(tight.copy(words), roomy.copy(words)) << value;
    }
    PickerField empty(QStringLiteral("Tap to select…"));
    // Taken before the hint is cleared, so that a difference between the two pictures can only
    // come from the hint.
    const QImage blank = picture(empty, 300);
    empty.setHint(QString());
    EXPECT_NE(picture(empty, 300), blank) << "the hint is drawn while there is no value";
    int taps = 0;
    QObject::connect(&empty, &QPushButton::clicked, [&] { ++taps; });
    empty.show();
    QTest::mouseClick(&empty, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

TEST(SegmentedSwitch, OneSegmentAtATime) {
    SegmentedSwitch segments({QStringLiteral("Dine in"), QStringLiteral("Takeaway"), QStringLiteral("Delivery")});
    int changed = -1;
    QObject::connect(&segments, &SegmentedSwitch::currentChanged, [&](int i) { changed = i; });
    segments.show();
    // The first segment is chosen from the start, without a click.
    EXPECT_EQ(segments.currentIndex(), 0);
    QTest::mouseClick(segments.segment(2), Qt::LeftButton);
    EXPECT_EQ(changed, 2);
    // Choosing the third segment released the first, with no call from outside to uncheck it.
    EXPECT_FALSE(segments.segment(0)->isChecked());
}

TEST(ChipRow, SelectsOneChipAndShowsCounts) {
    ChipRow row;
    row.addChip(QStringLiteral("All"), 42);
    row.addChip(QStringLiteral("Starters"), 7);
    Chip *mains = row.addChip(QStringLiteral("Mains"));
    int picked = -1;
    QObject::connect(&row, &ChipRow::selected, [&](int i) { picked = i; });
    row.resize(120, 40);
    row.show();
    // Adding chips is enough to select the first one.
    EXPECT_EQ(row.selectedIndex(), 0);
    // The count follows the label after two spaces; a chip added without a count shows its label
    // alone.
    EXPECT_EQ(row.chip(0)->text(), QStringLiteral("All  42"));
    EXPECT_EQ(mains->text(), QStringLiteral("Mains"));
    row.setSelectedIndex(2);
    EXPECT_TRUE(mains->isChecked());
    QTest::mouseClick(row.chip(1), Qt::LeftButton);
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(row.count(), 3);
}

// The dark ink of a chip's label between two rows, right of `fromX`: its leftmost and rightmost
// columns.
std::pair<int, int> inkColumns(const QImage &image, int fromX, int top, int bottom) {
    // Both ends start inside out, so the first dark pixel sets them both. Without any ink the
    // result is the image width and -1, a right end below the left. The last four columns are
    // skipped to keep the chip's edge from counting as ink.
    int left = image.width(), right = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = fromX; x < image.width() - 4; ++x)
            if (qGray(image.pixel(x, y)) < 100) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

// The label's lines cannot be asked for their positions, so they are found in the rendered
// picture: first the icon by its colour, then the rows of ink, then the columns of ink in the
// upper and the lower half.
TEST(Chip, ALabelOnTwoLinesHasEachLineCentredBesideItsIcon) {
    Chip chip(QStringLiteral("DELIVERY\nBOY"));
    QPixmap mark(18, 18);
    // Magenta is told apart by its exact colour, and its grey value of 127 lies above the ink
    // limit of 100, so the icon cannot be mistaken for text.
    mark.fill(Qt::magenta);
    chip.setIcon(QIcon(mark));
    chip.setIconSize(mark.size());
    // Wider and taller than the chip asks for, so that centring has spare room to show itself in.
    chip.resize(140, chip.sizeHint().height() + 10);
    const QImage image = chip.grab().toImage();
    int iconLeft = image.width(), iconRight = -1, inkTop = image.height(), inkBottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == QColor(Qt::magenta).rgb()) {
                iconLeft = std::min(iconLeft, x);
                iconRight = std::max(iconRight, x);
            } else if (x > 4 && x < image.width() - 4 && y > 2 && y < image.height() - 2 && qGray(image.pixel(x, y)) < 100) {
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
        }
    // Without an icon iconRight would still be -1 and the search for ink would begin at the chip's
    // left edge, so the test ends here.
    ASSERT_GE(iconRight, 0) << "the icon is drawn";
    ASSERT_GT(inkBottom, inkTop) << "the label is drawn";
    // With two lines of like height the middle row falls in the gap between them. Each half stops
    // short of that row, so neither line's ink leaks into the other.
    const int middle = (inkTop + inkBottom) / 2;
    const auto [upperLeft, upperRight] = inkColumns(image, iconRight + 1, inkTop, middle);
    const auto [lowerLeft, lowerRight] = inkColumns(image, iconRight + 1, middle + 1, inkBottom + 1);
    ASSERT_LT(lowerRight - lowerLeft, upperRight - upperLeft) << "BOY is the shorter line";
    // Left plus right is twice a line's centre, so comparing sums avoids halving; a tolerance of 4
    // allows the centres to lie 2 pixels apart.
    EXPECT_NEAR(upperLeft + upperRight, lowerLeft + lowerRight, 4) << "the two lines share one centre";
    // The same doubling for the whole group: if icon and label are centred together, the icon's
    // left and the longer line's right add up to the chip's width.
    EXPECT_NEAR(iconLeft + upperRight, image.width(), 6) << "icon and lines sit in the middle of the chip";
}

TEST(ChipWrap, WrapsInsideItsWidthAndSelectsOneOrNone) {
    widgets::ChipWrap wrap({QStringLiteral("% of sales"), QStringLiteral("% of commission"), QStringLiteral("Per order"),
                            QStringLiteral("Per week")});
    int picked = -1;
    QObject::connect(&wrap, &widgets::ChipWrap::selected, [&](int i) { picked = i; });
    // The height follows from the width, so it is asked for at the same 220 pixels the widget is
    // given; otherwise the lower lines might not fit inside.
    wrap.resize(220, wrap.heightForWidth(220));
    wrap.show();
    EXPECT_TRUE(wrap.chip(0)->isChecked());
    for (int i = 0; i < wrap.count(); ++i)
        EXPECT_TRUE(wrap.rect().contains(wrap.chip(i)->geometry())) << i << " lies inside, never past the edge";
    // The last chip standing lower than the first proves that wrapping took place, which the
    // bounds check alone would not.
    EXPECT_GT(wrap.chip(3)->y(), wrap.chip(0)->y());
    QTest::mouseClick(wrap.chip(2), Qt::LeftButton);
    EXPECT_EQ(picked, 2);
    EXPECT_FALSE(wrap.chip(0)->isChecked());
    // -1 clears the choice altogether, and a chip can still be selected afterwards.
    wrap.setSelectedIndex(-1);
    for (int i = 0; i < wrap.count(); ++i) EXPECT_FALSE(wrap.chip(i)->isChecked()) << i;
    wrap.setSelectedIndex(1);
    EXPECT_TRUE(wrap.chip(1)->isChecked());
}

TEST(FlowLayout, WrapsOntoNewLinesWhenTheWidthRunsOut) {
    QWidget box;
    // 10 is the gap between neighbours on a line and 6 the gap between lines.
    auto *flow = new FlowLayout(&box, 10, 6);
    std::vector<QWidget *> items;
    for (int i = 0; i < 5; ++i) {
        auto *w = new QWidget;
        w->setFixedSize(100, 30);
        flow->addWidget(w);
        items.push_back(w);
    }
    box.resize(330, 200);
    box.show();
    // Laid out directly in a known rectangle, so the positions below do not depend on when the
    // window applies its layout.
    flow->setGeometry(QRect(0, 0, 330, 200));
    EXPECT_EQ(items[0]->pos(), QPoint(0, 0));
    // Three items need 3 × 100 + 2 × 10 = 320 of the 330 pixels. A fourth would need 430, so it
    // starts the next line at 30 + 6 = 36.
    EXPECT_EQ(items[2]->pos(), QPoint(220, 0));
    EXPECT_EQ(items[3]->pos(), QPoint(0, 36));
    EXPECT_EQ(flow->heightForWidth(330), 66);
    // Exactly one item fits in 100 pixels, since no gap is charged after the last item of a line:
    // five lines and four gaps make 174.
    EXPECT_EQ(flow->heightForWidth(100), 30 * 5 + 6 * 4);
}

// The bound belongs to the tablet side, and the width is compared with its fraction: 767.9 is not
// rounded up to 768.
TEST(ResponsiveLayout, TabletFromExactly768) {
    EXPECT_TRUE(ResponsiveLayout::isTabletWidth(768));
    EXPECT_FALSE(ResponsiveLayout::isTabletWidth(767.9));
    QWidget window;
    window.resize(767, 500);
    EXPECT_FALSE(ResponsiveLayout::isTablet(&window));
    window.resize(768, 500);
    EXPECT_TRUE(ResponsiveLayout::isTablet(&window));
}

}  // namespace

namespace {

TEST(HandTap, TapsLongPressesAndHorizontalDrags) {
    // Long presses are timed by this clock, so the test advances it instead of waiting. It stands
    // before the handlers and the first press, so no timing begins on the real one.
    ScopedManualClock clock;
    QWidget tile;
    tile.resize(200, 80);
    tile.show();
    int taps = 0, longs = 0, ends = 0;
    double moved = 0;
    // A handler may be left empty: the drag below begins with no start handler and still reports
    // its updates and its end.
    HandTap::on(&tile, {.onTap = [&] { ++taps; },
                        .onLongPress = [&] { ++longs; },
                        .onHorizontalDragStart = {},
                        .onHorizontalDragUpdate = [&](double dx) { moved += dx; },
                        .onHorizontalDragEnd = [&] { ++ends; }});
    EXPECT_EQ(tile.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(taps, 1);

    QTest::mousePress(&tile, Qt::LeftButton, {}, QPoint(20, 20));
    // Reaching the limit exactly is enough, and the long press fires while the button is still
    // down. The release that follows must not add a tap.
    clock->advance(HandTap::kLongPressMs);
    QTest::mouseRelease(&tile, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(longs, 1);
    EXPECT_EQ(taps, 1);  // a long press is no tap

    QTest::mousePress(&tile, Qt::LeftButton, {}, QPoint(20, 20));
    // Names the left button as held, as a drag needs. It goes 50 pixels across and only 2 down, so
    // it counts as horizontal.
    QMouseEvent move(QEvent::MouseMove, QPointF(70, 22), tile.mapToGlobal(QPointF(70, 22)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&tile, &move);
    clock->advance(HandTap::kLongPressMs);  // a drag cancels the long press
    QTest::mouseRelease(&tile, Qt::LeftButton, {}, QPoint(70, 22));
    // The whole way from x = 20 to 70 is reported; no part is held back for the distance it takes
    // to recognise a drag.
    EXPECT_EQ(moved, 50);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(longs, 1);
    EXPECT_EQ(taps, 1);

    QWidget dragOnly;
    // With neither a tap nor a long press to offer, the widget must not show the hand cursor.
    HandTap::on(&dragOnly, {.onHorizontalDragEnd = [] {}});
    EXPECT_NE(dragOnly.cursor().shape(), Qt::PointingHandCursor);
}

TEST(AppCard, TapsOnlyWithAnAction) {
    AppCard card;
    card.resize(120, 60);
    card.show();
    int taps = 0;
    QObject::connect(&card, &AppCard::tapped, [&] { ++taps; });
    QTest::mouseClick(&card, Qt::LeftButton);
    // The click is not even signalled while the card has no action, although a slot is connected.
    EXPECT_EQ(taps, 0);
    EXPECT_NE(card.cursor().shape(), Qt::PointingHandCursor);
    card.setOnTap([&] { ++taps; });
    QTest::mouseClick(&card, Qt::LeftButton);
    // Once an action is set, one click reaches both the connected slot and the action, taking the
    // count from 0 to 2.
    EXPECT_EQ(taps, 2);  // the signal and the action
}

}  // namespace

namespace {

TEST(AppTextField, ValidatesWithItsValidatorAndFiltersInput) {
    AppTextField price(QStringLiteral("Price"), QStringLiteral("0.00"));
    price.setInputFilter(new MoneyInputFormatter);
    // The validator returns the error text, and an empty string means the input is valid.
    price.setValidator([](const QString &t) { return t.isEmpty() ? QStringLiteral("Enter a price") : QString(); });
    auto *unit = new QLabel(QStringLiteral("₹"));
    price.setSuffix(unit);
    price.setAutofocus(true);
    price.show();
    // validate both answers and marks: the inner field's "error" property follows the result, and
    // the second call clears it again.
    EXPECT_FALSE(price.validate());
    EXPECT_TRUE(price.field()->property("error").toBool());
    // The keys go to the inner line edit, which is the widget that takes the text, not to the
    // surrounding control.
    QTest::keyClicks(price.field(), QStringLiteral("12.34"));
    EXPECT_TRUE(price.validate());
    EXPECT_FALSE(price.field()->property("error").toBool());
    // The suffix label has become a child of the inner field, which therefore deletes it; the test
    // must not.
    EXPECT_EQ(unit->parentWidget(), price.field());
}

// Only the first letter of each word is raised and the rest is left as typed, so the D in
// "mcDonald's" survives and the s after the apostrophe stays small. Repeated and leading spaces
// are kept, so the text never changes length under the cursor.
TEST(CapitalisedWords, EachWordStartsWithACapitalAsItIsTyped) {
    struct Case {
        const char *typed;
        const char *shown;
    };
    for (const Case c : {Case{"ravi kumar", "Ravi Kumar"}, Case{"  green  chilli", "  Green  Chilli"},
                         Case{"mcDonald's", "McDonald's"}, Case{"2 kg rice", "2 Kg Rice"}, Case{"", ""}})
        EXPECT_EQ(capitalisedWords(QString::fromUtf8(c.typed)), QString::fromUtf8(c.shown)) << c.typed;

    QLineEdit edit;
    capitaliseWordsAsTyped(&edit);
    // Asks an on-screen keyboard not to capitalise by itself, leaving that to the field.
    EXPECT_TRUE(edit.inputMethodHints() & Qt::ImhNoAutoUppercase);
    QTest::keyClicks(&edit, QStringLiteral("sea food"));
    EXPECT_EQ(edit.text(), QStringLiteral("Sea Food"));
    // A letter typed into the middle keeps the cursor where it was.
    edit.setCursorPosition(3);
    // Typed just after "Sea", two characters move the cursor from 3 to 5. Replacing the text with
    // setText alone would send it to the end, so the position has to be put back after each
    // correction.
    QTest::keyClicks(&edit, QStringLiteral(" x"));
    EXPECT_EQ(edit.text(), QStringLiteral("Sea X Food"));
    EXPECT_EQ(edit.cursorPosition(), 5);
    // What the program sets stays as set.
    edit.setText(QStringLiteral("tomato"));
    // QLineEdit sends textChanged for setText but textEdited only for the user's edits, so
    // capitalising on textChanged would fail here.
    EXPECT_EQ(edit.text(), QStringLiteral("tomato"));
}

}  // namespace
