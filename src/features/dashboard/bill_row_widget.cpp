/*
 * Paints one bill as a row of fixed preferred height and offers its actions in a popup menu. The
 * constructor turns the bill into texts and menu entries, and painting works from those copies, so
 * a later change to the bill does not show in an existing row. A left press on the mark at the
 * right edge opens the menu, and the chosen entry passes through choose to the owner's callback.
 */
#include "features/dashboard/bill_row_widget.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/price_text.h"
#include "features/dashboard/dashboard_colors.h"
#include "features/dashboard/object_names.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace features::dashboard {

namespace {

constexpr int kHeight = 60;
constexpr int kPad = 6;
constexpr int kMoreWidth = 32;

QColor paymentColour(PaymentTone tone) {
    switch (tone) {
        case PaymentTone::cash:
            return colors::green();
        case PaymentTone::upi:
            return colors::purple();
        case PaymentTone::card:
            return colors::blue();
        case PaymentTone::credit:
            return colors::amber();
        case PaymentTone::other:
            break;
    }
    // Reached by `other`, and by any tone that has no case above.
    return colors::grey();
}

QColor orderTypeColour(const QString &orderType) {
    if (orderType == QLatin1String("Dining")) return colors::blue();
    if (orderType == QLatin1String("Delivery")) return colors::teal();
    // Any type other than exactly "Dining" or "Delivery" gets orange.
    return colors::orange();
}

QFont struck(QFont font, bool strike) {
    font.setStrikeOut(strike);
    return font;
}

// Text width plus 6 px on each side. drawTag sizes its box with this same function, so the fit
// checks in paintEvent agree with what is drawn.
int tagWidth(const QString &text, const QFont &font) {
    return QFontMetrics(font).horizontalAdvance(text) + 12;
}

// A rounded tag at (x, y): tinted background, coloured text; returns its width.
int drawTag(QPainter &p, int x, int y, const QString &text, const QColor &colour, const QFont &font) {
    const QFontMetrics metrics(font);
    const QRect box(x, y, tagWidth(text, font), metrics.height() + 4);
    QColor background = colour;
    background.setAlpha(34);
    QPainterPath path;
    path.addRoundedRect(box, 6, 6);
    p.fillPath(path, background);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, text);
    return box.width();
}

}  // namespace

BillRowWidget::BillRowWidget(const Bill &bill, bool isOwner, std::function<void(RowAction)> onAction, QWidget *parent)
    : QWidget(parent),
      view_(billRowOf(bill)),
      orderType_(bill.orderType),
      totalText_(PriceText::format(bill.total)),
      entries_(rowMenuOf(bill, isOwner)),
      onAction_(std::move(onAction)) {
    setObjectName(names::billRow(view_.number));
    setMouseTracking(false);
}

// A 32 px square at the right edge, centred vertically: in a row of 320 by 60 it starts at x =
// 288, y = 14. Painting, the press test and the menu position all use it, so the visible mark and
// the active area stay together.
QRect BillRowWidget::menuMark() const {
    return {width() - kMoreWidth, (height() - kMoreWidth) / 2, kMoreWidth, kMoreWidth};
}

void BillRowWidget::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && menuMark().contains(event->position().toPoint())) {
        openMenu();
        event->accept();
        return;
    }
    // Any other press goes to the base class, which ignores it and so lets it travel on to the
    // parent widget.
    QWidget::mousePressEvent(event);
}

QSize BillRowWidget::sizeHint() const {
    return {320, kHeight};
}

QSize BillRowWidget::minimumSizeHint() const {
    return {160, kHeight};
}

QStringList BillRowWidget::menuEntries() const {
    QStringList names;
    for (const RowMenuEntry &entry : entries_) names << names::menuEntry(entry.value);
    return names;
}

// Passes an action on only if this row's menu contains it, so an action not offered for this bill
// has no effect even when this is called directly.
void BillRowWidget::choose(RowAction action) {
    for (const RowMenuEntry &entry : entries_)
        if (entry.action == action && onAction_) onAction_(action);
}

void BillRowWidget::openMenu() {
    auto *menu = new QMenu(this);
    menu->setObjectName(names::billMenu(view_.number));
    // popup returns at once, so the menu must live on after this method. It deletes itself on
    // closing, which keeps menus from piling up on the row.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const RowMenuEntry &entry : entries_) {
        QAction *action = menu->addAction(entry.label);
        action->setObjectName(names::menuEntry(entry.value));
        const RowAction chosen = entry.action;
        connect(action, &QAction::triggered, this, [this, chosen] { choose(chosen); });
    }
    menu->popup(mapToGlobal(menuMark().bottomLeft()));
}

void BillRowWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A voided bill has its number and total struck through. The widths are measured with the same
    // fonts that draw them.
    const QFont numberFont = struck(AppTypography::headingSmall().font(), view_.voided);
    const QFont tagFont = AppTypography::label().font();
    const QFont smallFont = AppTypography::bodySmall().font();
    const QFont totalFont = struck(AppTypography::priceSmall().font(), view_.voided);
    const int right = width() - kMoreWidth - kPad;
    if (topRule_) p.fillRect(QRect(0, 0, width(), 1), AppColors::surfaceBorder());

    // The total at the right, then the rest in what is left.
    p.setFont(totalFont);
    const int totalWidth = QFontMetrics(totalFont).horizontalAdvance(totalText_);
    p.setPen(view_.voided ? AppColors::textMuted() : AppColors::textPrimary());
    p.drawText(QRect(right - totalWidth, 0, totalWidth, height()), Qt::AlignVCenter | Qt::AlignRight, totalText_);
    // In a row 320 px wide, `right` is 320 - 32 - 6 = 282. A total 50 px wide then leaves the
    // number and tags the space up to 282 - 50 - 12 = 220.
    const int textRight = right - totalWidth - 12;

    const QFontMetrics numberMetrics(numberFont);
    const int top = 8;
    int x = kPad;
    p.setFont(numberFont);
    p.setPen(view_.voided ? AppColors::textMuted() : AppColors::textPrimary());
    // In a very narrow row the space left can be negative, so it is held at 0.
    const QString number = numberMetrics.elidedText(view_.number, Qt::ElideRight, std::max(0, textRight - x));
    p.drawText(x, top + numberMetrics.ascent(), number);
    x += numberMetrics.horizontalAdvance(number) + 6;
    // Centres the tag on the number's line; the 4 is the extra height drawTag adds. With font
    // heights of 22 and 14 the tag starts (22 - 14 - 4) / 2 = 2 px below `top`.
    const int tagTop = top + (numberMetrics.height() - QFontMetrics(tagFont).height() - 4) / 2;
    // Tags that do not fit before the total are left out; "VOIDED" is kept before the chip.
    const QString voided = QStringLiteral("VOIDED");
    const int voidedWidth = view_.voided ? tagWidth(voided, tagFont) + 6 : 0;
    // The chip is drawn only if "VOIDED" still fits after it. Take x = 80, a chip of 50 and a
    // voidedWidth of 66, which sum to 196: with textRight = 220 both appear; with 190 the chip is
    // dropped and "VOIDED" takes its place, ending at 140.
    if (x + tagWidth(view_.chip, tagFont) + voidedWidth <= textRight)
        x += drawTag(p, x, tagTop, view_.chip, orderTypeColour(orderType_), tagFont) + 6;
    if (view_.voided && x + voidedWidth - 6 <= textRight) drawTag(p, x, tagTop, voided, AppColors::error(), tagFont);

    const QFontMetrics smallMetrics(smallFont);
    // drawText at a point places the baseline there, so the ascent is added to the top of the
    // second line.
    const int second = top + numberMetrics.height() + 4 + smallMetrics.ascent();
    p.setFont(smallFont);
    p.setPen(paymentColour(view_.paymentTone));
    const QString payment = smallMetrics.elidedText(view_.payment, Qt::ElideRight, std::max(0, textRight - kPad));
    p.drawText(kPad, second, payment);
    p.setPen(AppColors::textMuted());
    p.drawText(kPad + smallMetrics.horizontalAdvance(payment) + 6, second, view_.time);

    p.setFont(AppTypography::headingMedium().font());
    p.setPen(AppColors::textSecondary());
    p.drawText(menuMark(), Qt::AlignCenter, QStringLiteral("⋮"));
}

}  // namespace features::dashboard
