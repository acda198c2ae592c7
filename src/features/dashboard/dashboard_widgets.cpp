/*
 * Builds the dashboard's figure cards, quick tiles and voided rows, and rewrites the figures of a
 * card that already stands. A figure card starts from one shared frame with label and amount, to
 * which the sales and payment builders add their own parts. Those parts are named after the frame
 * plus a suffix, and the later update finds them again by these names, so builder and update must
 * keep the same suffixes. Widgets are created under the given parent and owned through Qt's parent
 * tree.
 */
#include "features/dashboard/dashboard_widgets.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_card.h"
#include "core/widgets/chips.h"
#include "core/widgets/price_text.h"
#include "core/widgets/text_style.h"
#include "core/widgets/wrapping_label.h"
#include "features/dashboard/dashboard_colors.h"
#include "features/dashboard/object_names.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace features::dashboard {

namespace {

// Accents are not unique by colour: dining and card are both blue, for instance. A custom accent,
// or a value outside the cases, leaves the switch and gets indigo. With no default case, the
// compiler can warn when a new accent is not handled.
QColor accentOf(Accent accent) {
    switch (accent) {
        case Accent::dining:
            return colors::blue();
        case Accent::parcel:
            return colors::orange();
        case Accent::delivery:
            return colors::teal();
        case Accent::pickup:
            return colors::purple();
        case Accent::cash:
            return colors::green();
        case Accent::upi:
            return colors::purple();
        case Accent::card:
            return colors::blue();
        case Accent::credit:
            return colors::amber();
        case Accent::pending:
            return colors::orange();
        case Accent::online:
            return colors::pink();
        case Accent::custom:
            break;
    }
    return colors::indigo();
}

// Attendance shares its glyph with any value outside the cases: both leave the switch and reach
// the last return.
Icon::Name tileGlyph(TileIcon icon) {
    switch (icon) {
        case TileIcon::customers:
            return Icon::group;
        case TileIcon::expenses:
            return Icon::trendingDown;
        case TileIcon::dayBook:
            return Icon::menuBook;
        case TileIcon::creditBook:
            return Icon::description;
        case TileIcon::assistant:
            return Icon::supportAgent;
        case TileIcon::removed:
            return Icon::deleteOutline;
        case TileIcon::inventory:
            return Icon::inventory;
        case TileIcon::purchases:
            return Icon::shoppingCart;
        case TileIcon::members:
            return Icon::loyalty;
        case TileIcon::fundTransfer:
            return Icon::swapHoriz;
        case TileIcon::attendance:
            break;
    }
    return Icon::eventNote;
}

// The colour follows from the icon's position in its enum, so reordering TileIcon recolours the
// tiles. Past the eighth entry the cycle starts again: value 9 gives 9 % 8 = 1, orange. The 8 has
// to match the array's length. The array is static, so the colours are read once, on the first
// call, and kept for the rest of the run.
QColor tileColour(TileIcon icon) {
    static const QColor cycle[] = {colors::blue(),   colors::orange(), colors::teal(),  colors::pink(),
                                   colors::purple(), colors::indigo(), colors::green(), colors::amber()};
    return cycle[int(icon) % 8];
}

QLabel *coloured(const QString &text, const TextStyle &style, const QColor &colour, QWidget *parent) {
    QLabel *label = styledLabel(text, style, parent);
    setTextColour(label, colour);
    return label;
}

// Styles a label that the caller has made, for subclasses such as WrappingLabel that styledLabel
// does not create. It returns the same label so the call can wrap the constructor.
QLabel *inStyle(QLabel *label, const QString &text, const TextStyle &style) {
    applyTextStyle(label, style);
    label->setText(text);
    return label;
}

QLabel *mutedLabel(const QString &text, QWidget *parent) {
    QLabel *label = styledLabel(text, AppTypography::bodySmall(), parent);
    label->setProperty("tone", QStringLiteral("muted"));
    return label;
}

// Starts from a copy of the label's current font, so only the strike-out changes.
void strike(QLabel *label) {
    QFont font = label->font();
    font.setStrikeOut(true);
    label->setFont(font);
}

// The cast is unchecked: it holds only while AppCard lays itself out with a QVBoxLayout.
QVBoxLayout *cardColumn(AppCard *card) {
    return static_cast<QVBoxLayout *>(card->layout());
}

// The object names come from the card's label, so labels have to differ among cards that are
// looked up under one parent.
AppCard *figureCard(const FigureCard &card, QWidget *parent) {
    auto *frame = new AppCard(parent, 14);
    frame->setObjectName(names::card(card.label));
    QVBoxLayout *column = cardColumn(frame);
    column->setSpacing(4);
    column->addWidget(coloured(card.label, AppTypography::label(), accentOf(card.accent), frame));
    auto *amount = new PriceText(card.amount, AppTypography::priceMedium(), frame);
    amount->setObjectName(names::cardAmount(card.label));
    column->addWidget(amount);
    return frame;
}

}  // namespace

QWidget *salesCard(const FigureCard &card, QWidget *parent) {
    AppCard *frame = figureCard(card, parent);
    QVBoxLayout *column = cardColumn(frame);
    // Two cards share a phone's width: a long amount is cut rather than widening the page.
    if (auto *amount = frame->findChild<PriceText *>()) {
        // With the Ignored policy the layout disregards the amount's size hint, and its text
        // length no longer sets the card's least width.
        amount->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        amount->setMinimumWidth(0);
    }
    QLabel *count = mutedLabel(card.countText, frame);
    count->setObjectName(frame->objectName() + QStringLiteral(".count"));
    column->addWidget(count);
    auto *line = new QHBoxLayout;
    auto *bar = new QProgressBar(frame);
    // The bar counts in tenths of a percent, so a share of 37.5 stands at 375 of 1000. Shares
    // outside 0 to 100 are clamped first: 120 fills the bar and a negative one leaves it empty.
    bar->setRange(0, 1000);
    bar->setValue(int(std::clamp(card.share, 0.0, 100.0) * 10));
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 2px; }"
                                      "QProgressBar::chunk { background: %2; border-radius: 2px; }")
                           .arg(cssColor(AppColors::surfaceLight()), cssColor(accentOf(card.accent))));
    line->addWidget(bar, 1);
    QLabel *share = mutedLabel(card.shareText, frame);
    share->setObjectName(frame->objectName() + QStringLiteral(".share"));
    line->addWidget(share);
    column->addLayout(line);
    return frame;
}

// Has neither bar nor share text; setFigures finds none here and passes over them.
QWidget *paymentCard(const FigureCard &card, QWidget *parent) {
    AppCard *frame = figureCard(card, parent);
    QLabel *count = mutedLabel(card.countText, frame);
    count->setObjectName(frame->objectName() + QStringLiteral(".count"));
    cardColumn(frame)->addWidget(count);
    return frame;
}

// Updates a card made by salesCard or paymentCard without rebuilding it. Label, accent and object
// names stay as built, so `card` must be the same figure with new values. Each part is looked up
// on its own, and one that the card lacks is skipped.
void setFigures(QWidget *cardWidget, const FigureCard &card) {
    const QString name = cardWidget->objectName();
    if (auto *amount = cardWidget->findChild<PriceText *>()) amount->setAmount(card.amount);
    if (auto *count = cardWidget->findChild<QLabel *>(name + QStringLiteral(".count"))) count->setText(card.countText);
    if (auto *share = cardWidget->findChild<QLabel *>(name + QStringLiteral(".share"))) share->setText(card.shareText);
    // Uses the same tenths of a percent as the range set in salesCard; the two scales must change
    // together.
    if (auto *bar = cardWidget->findChild<QProgressBar *>()) bar->setValue(int(std::clamp(card.share, 0.0, 100.0) * 10));
}

// The tile is named after its path, not its label, so rewording the label leaves the name alone.
// What `onTap` captures must stay valid for as long as the tile can be tapped.
QWidget *quickActionTile(const QuickTile &tile, std::function<void()> onTap, QWidget *parent) {
    auto *frame = new AppCard(parent, 12);
    frame->setObjectName(names::tile(tile.path));
    QVBoxLayout *column = cardColumn(frame);
    column->setSpacing(6);
    const QColor colour = tileColour(tile.icon);
    auto *icon = new QLabel(Icon::glyph(tileGlyph(tile.icon)), frame);
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    // The icon's own rules come first and must end with a semicolon, as the colour rule follows
    // them directly.
    icon->setStyleSheet(QStringLiteral("QLabel { %1 color: %2; background: %3; border-radius: 10px; }")
                            .arg(Icon::css(24), cssColor(colour), colors::tint(colour, 36)));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    // A long name ("Removed & Cancelled") takes a second line in a narrow tile.
    QLabel *label = inStyle(new WrappingLabel(QString(), frame), tile.label, AppTypography::bodySmall());
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(0);
    // The label takes whatever width the tile has and wraps there, instead of asking for room for
    // its whole text.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(label);
    frame->setOnTap(std::move(onTap));
    return frame;
}

// Number and total are struck through, while the pill and the reason stay plain. The row takes its
// figures from the bill once, here, and setFigures does not serve it.
QWidget *voidedBillRow(const Bill &bill, QWidget *parent) {
    auto *row = new QWidget(parent);
    row->setObjectName(names::voidedRow(bill.billNumber));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(4, 8, 4, 8);
    auto *left = new QVBoxLayout;
    left->setSpacing(3);
    auto *top = new QHBoxLayout;
    QLabel *number = styledLabel(bill.billNumber, AppTypography::headingSmall(), row);
    strike(number);
    top->addWidget(number);
    top->addWidget(new Pill(QStringLiteral("VOIDED"), QStringLiteral("error"), row));
    top->addStretch(1);
    left->addLayout(top);
    // With an empty reason no label is added, and the row stays one line high.
    const QString reason = voidedLineOf(bill);
    if (!reason.isEmpty()) {
        QLabel *why = inStyle(new WrappingLabel(QString(), row), reason, AppTypography::bodySmall());
        why->setProperty("tone", QStringLiteral("muted"));
        // Caps the reason at two lines plus 2 pixels: a line spacing of 16 allows 34. It is
        // measured after inStyle, so that the metrics belong to the font in use; further lines are
        // cut off.
        why->setMaximumHeight(why->fontMetrics().lineSpacing() * 2 + 2);
        left->addWidget(why);
    }
    line->addLayout(left, 1);
    auto *total = new PriceText(bill.total, AppTypography::priceSmall(), row);
    strike(total);
    total->setProperty("tone", QStringLiteral("muted"));
    line->addWidget(total);
    return row;
}

}  // namespace features::dashboard
