/*
 * Paints a push button as a form field and adds a matching chevron to a combo box. The button is
 * drawn wholly here, while the combo box keeps its styled painting and gets the chevron on top.
 * The button's size hints and its painting count the same paddings, chevron and gap, so a change
 * to one has to be made in the other or the value is cut too early.
 */
#include "core/widgets/picker_field.h"

#include "core/sound/haptics.h"
#include "core/theme/app_colors.h"
#include "core/theme/icon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <cmath>

namespace {

// The text fields' paddings and corner; the chevron's side and its gap to the text. A line
// edit sets its text a few pixels inside its padding: the value lines up with theirs.
constexpr int kPadX = 16, kPadY = 14, kRadius = 12, kChevron = 20, kGap = 8, kTextInset = 3;

void paintChevron(QPainter &p, const QRect &box, const QColor &colour) {
    p.setFont(Icon::font(kChevron));
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, Icon::glyph(Icon::expandMore));
}

}  // namespace

PickerField::PickerField(const QString &hint, QWidget *parent) : QPushButton(parent), hint_(hint) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPushButton::clicked, this, [] { haptics::selectionClick(); });
}

void PickerField::setHint(const QString &hint) {
    hint_ = hint;
    // The hint decides the width while there is no text, so the layout must ask for the size
    // again.
    updateGeometry();
    update();
}

// A text 100.3 pixels wide counts as 102, which gives a width of 32 + 3 + 102 + 8 + 20 = 165. The
// height is the text's plus 28 but at least 48: a font 17 high gives 48, one 22 high gives 50.
QSize PickerField::sizeHint() const {
    const QFontMetricsF metrics(font());
    const QString &shown = text().isEmpty() ? hint_ : text();
    // Rounded up and a pixel over: a value a fraction wider than its room is cut with an ellipsis.
    const int words = int(std::ceil(metrics.horizontalAdvance(shown))) + 1;
    return {kPadX * 2 + kTextInset + words + kGap + kChevron, std::max(kPadY * 2 + int(std::ceil(metrics.height())), 48)};
}

// Leaves room for about six average characters, whatever the value is, so a long value never keeps
// a layout from shrinking; paintEvent then cuts it with an ellipsis.
QSize PickerField::minimumSizeHint() const {
    return {kPadX * 2 + kGap + kChevron + QFontMetrics(font()).averageCharWidth() * 6, sizeHint().height()};
}

void PickerField::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = hasFocus();
    const qreal pen = focused ? 2 : 1;
    p.setPen(QPen(focused ? AppColors::neonGreen() : AppColors::surfaceBorder(), pen));
    p.setBrush(isDown() ? AppColors::surfaceBorder() : AppColors::surfaceLight());
    // A stroke is centred on its path, so the rectangle moves in by half the pen (0.5, or 1 with
    // focus); otherwise the outer half of the border would fall outside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), kRadius, kRadius);

    const QRect inner = rect().adjusted(kPadX, 0, -kPadX, 0);
    // QRect::right() is the last pixel inside, hence the + 1: in a field 200 wide, inner runs from
    // 16 to 183 and the chevron from 164 to 183, 20 pixels. visualRect mirrors it for
    // right-to-left layouts.
    const QRect chevron = QStyle::visualRect(layoutDirection(), inner,
                                             QRect(inner.right() - kChevron + 1, inner.y(), kChevron, inner.height()));
    paintChevron(p, chevron, isEnabled() ? AppColors::textSecondary() : AppColors::textMuted());
    // In the same field the text runs from 19 to 155, 137 pixels, which stops 8 short of the
    // chevron.
    const QRect words = QStyle::visualRect(layoutDirection(), inner,
                                           inner.adjusted(kTextInset, 0, -(kChevron + kGap), 0));
    const bool empty = text().isEmpty();
    p.setFont(font());
    p.setPen(empty || !isEnabled() ? AppColors::textMuted() : AppColors::textPrimary());
    const QString shown = empty ? hint_ : text();
    p.drawText(words, Qt::AlignVCenter | Qt::AlignLeading,
               QFontMetrics(font()).elidedText(shown, Qt::ElideRight, words.width()));
}

DropDown::DropDown(QWidget *parent) : QComboBox(parent) { setCursor(Qt::PointingHandCursor); }

void DropDown::paintEvent(QPaintEvent *event) {
    // Painted first, as the chevron would otherwise be covered by the field's background.
    QComboBox::paintEvent(event);
    // The theme's drop-down part draws no arrow: the chevron goes where it would be.
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The fallback place, used when the style reports no arrow area or one narrower than the
    // chevron: 16 pixels in from the end, as in PickerField.
    const QRect box = QStyle::visualRect(layoutDirection(), rect(),
                                         QRect(rect().right() - kPadX - kChevron + 1, 0, kChevron, height()));
    paintChevron(p, arrow.isValid() && arrow.width() >= kChevron ? arrow : box,
                 isEnabled() ? AppColors::textSecondary() : AppColors::textMuted());
}
