/*
 * Paints the top bar's controls by hand and animates their change of look. A pill keeps its own
 * copy of the view data it shows; setPill replaces that copy and lets lit_ glide to the new
 * selection, and paintEvent mixes every colour from lit_. The square button works the same way
 * with angle_ while it spins. Both animations are made on first need, belong to their widget and
 * do nothing but write one field and ask for a repaint, so the look itself is decided in the paint
 * handlers.
 */
#include "features/cashier/screen/top_bar_pills.h"

#include "core/sound/haptics.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTextDocument>
#include <QVariantAnimation>

#include <algorithm>

namespace features::cashier {

QColor accentColor(PillAccent accent) {
    switch (accent) {
        case PillAccent::amber:
            return AppColors::amber();
        case PillAccent::blue:
            return AppColors::cardBlue();
        case PillAccent::violet:
            return AppColors::violet();
        case PillAccent::orange:
            return AppColors::orange();
        case PillAccent::teal:
            return AppColors::neonGreen();
        case PillAccent::red:
            return AppColors::error();
    }
    // Reached just for a value outside the enumerators; leaving default out of the switch lets the
    // compiler warn when a new accent has no case.
    return AppColors::neonGreen();
}

namespace {
constexpr int kTouchSide = 44;

QFont pillFont(bool compact, bool bold) {
    QFont font = AppTypography::label().font();
    font.setPixelSize(compact ? 11 : 12);
    font.setWeight(bold ? QFont::Bold : QFont::Medium);
    return font;
}
QColor blend(const QColor &from, const QColor &to, qreal t) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}
// A partner's reference comes from outside: never let a tooltip read it as markup.
QString plainTip(const QString &text) {
    // Text that Qt would show as plain goes through unchanged. Anything it could take for rich
    // text is escaped, so "<b>x</b>" appears letter for letter, and white-space:pre keeps the
    // spaces and line breaks that HTML would fold.
    if (!Qt::mightBeRichText(text)) return text;
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}
QFont iconFont(bool compact) {
    return Icon::font(compact ? 13 : 15);
}
}  // namespace

// lit_ starts at its final value, so a pill created selected is drawn lit at once instead of
// easing in.
SegmentPill::SegmentPill(const TopBarPill &pill, QWidget *parent)
    : QAbstractButton(parent), pill_(pill), lit_(pill.selected ? 1 : 0) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(plainTip(pill.tooltip));
    setText(pill.label);
    connect(this, &QAbstractButton::clicked, this, [] { haptics::selectionClick(); });
}

void SegmentPill::setPill(const TopBarPill &pill) {
    // Both comparisons need the old pill, so they must come before pill_ is overwritten.
    const bool turned = pill.selected != pill_.selected;
    const bool resized = pill.label != pill_.label || pill.icon != pill_.icon;
    pill_ = pill;
    setToolTip(plainTip(pill.tooltip));
    setText(pill.label);
    if (resized) updateGeometry();
    if (turned) {
        if (!ease_) {
            ease_ = new QVariantAnimation(this);
            ease_->setDuration(kLookChangeMs);
            connect(ease_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
                lit_ = v.toReal();
                update();
            });
        }
        ease_->stop();
        // Starts from the present lit_ rather than from 0 or 1: a pill turned back at 0.4 runs
        // from 0.4 to 0 without a jump.
        ease_->setStartValue(lit_);
        ease_->setEndValue(pill.selected ? 1.0 : 0.0);
        ease_->start();
    }
    update();
}

QSize SegmentPill::sizeHint() const {
    const QFontMetrics icon(iconFont(pill_.compact));
    // Measured in bold even when unselected, though paintEvent then draws a lighter weight, so
    // selecting a pill does not change its width and push its neighbours. With an icon 13 wide, a
    // compact pill without a label comes to 13 + 16 = 29 and is raised to 44; a 30 px label makes
    // it 13 + 16 + 6 + 30 = 65.
    const QFontMetrics label(pillFont(pill_.compact, true));
    int width = icon.horizontalAdvance(pill_.icon) + (pill_.compact ? 16 : 20);
    if (!pill_.label.isEmpty()) width += 6 + label.horizontalAdvance(pill_.label);
    // A finger's size in every form: compact pills are smaller in their type, not as targets.
    return {std::max(width, kTouchSide), kTouchSide};
}

void SegmentPill::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = accentColor(pill_.accent);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    // The alphas scale with lit_, so halfway through the fill runs from 24 to 10 and the edge has
    // 75. The hover ground waits until lit_ is back at 0, so it never mixes with a fading tint.
    if (lit_ > 0) {
        QLinearGradient soft(r.topLeft(), r.bottomRight());
        QColor from = accent;
        from.setAlpha(int(48 * lit_));
        QColor to = accent;
        to.setAlpha(int(20 * lit_));
        soft.setColorAt(0, from);
        soft.setColorAt(1, to);
        QColor edge = accent;
        edge.setAlpha(int(150 * lit_));
        p.setPen(QPen(edge, 1));
        p.setBrush(soft);
        p.drawRoundedRect(r, 9, 9);
    } else if (underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::surfaceLight());
        p.drawRoundedRect(r, 9, 9);
    }
    const QColor muted = AppColors::textSecondary();
    const QFont icon = iconFont(pill_.compact);
    const QFont label = pillFont(pill_.compact, pill_.selected);
    const int iconWidth = QFontMetrics(icon).horizontalAdvance(pill_.icon);
    const int labelWidth = pill_.label.isEmpty() ? 0 : 6 + QFontMetrics(label).horizontalAdvance(pill_.label);
    // Icon, gap and label are centred as one block. In a pill 80 wide with a 15 px icon and a 35
    // px label, labelWidth is 41, x is 12 and the label starts at 12 + 15 + 6 = 33.
    int x = (width() - iconWidth - labelWidth) / 2;
    p.setFont(icon);
    p.setPen(blend(muted, accent, lit_));
    p.drawText(QRect(x, 0, iconWidth, height()), Qt::AlignCenter, pill_.icon);
    if (!pill_.label.isEmpty()) {
        x += iconWidth + 6;
        p.setFont(label);
        p.setPen(blend(muted, accent.darker(115), lit_));
        p.drawText(QRect(x, 0, labelWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, pill_.label);
    }
}

SegmentGroup::SegmentGroup(QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(2);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SegmentGroup::addPill(SegmentPill *pill) {
    // The layout makes the group the pill's parent, so the group owns it from here; pills stand in
    // the order they were added.
    layout()->addWidget(pill);
}

void SegmentGroup::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppColors::surfaceBorder(), 1));
    p.setBrush(AppColors::surface());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

SquareIconButton::SquareIconButton(Icon::Name icon, QWidget *parent) : QAbstractButton(parent), icon_(icon) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kSize, kSize);
    connect(this, &QAbstractButton::clicked, this, [] { haptics::selectionClick(); });
}

void SquareIconButton::setIcon(Icon::Name icon) {
    icon_ = icon;
    update();
}

void SquareIconButton::setActive(bool active) {
    active_ = active;
    update();
}

void SquareIconButton::setSpinning(bool spinning) {
    if (spinning) {
        if (!spin_) {
            spin_ = new QVariantAnimation(this);
            spin_->setStartValue(0.0);
            spin_->setEndValue(360.0);
            spin_->setDuration(800);
            spin_->setLoopCount(-1);
            connect(spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
                angle_ = v.toReal();
                update();
            });
        }
        // Starting an animation that already runs does nothing, so repeated calls with true do not
        // throw the icon back to the start of its turn.
        spin_->start();
    } else if (spin_) {
        spin_->stop();
        // The animation stops at whatever angle it had reached; without the reset the icon would
        // stay tilted.
        angle_ = 0;
    }
    update();
}

bool SquareIconButton::isSpinning() const {
    return spin_ && spin_->state() == QAbstractAnimation::Running;
}

void SquareIconButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool lit = active_ || isSpinning();
    QColor ground = lit ? AppColors::neonGreen() : AppColors::surface();
    if (lit) ground.setAlpha(36);
    p.setPen(QPen(lit ? AppColors::neonGreen() : AppColors::surfaceBorder(), 1));
    p.setBrush(ground);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    // The frame is drawn before this, so it stays still. Moving the origin to the centre makes the
    // glyph turn about its own middle, which is why its rectangle starts at minus half the size.
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(angle_);
    p.setFont(Icon::font(20));
    p.setPen(lit ? AppColors::neonGreen() : AppColors::textSecondary());
    p.drawText(QRectF(-kSize / 2.0, -kSize / 2.0, kSize, kSize), Qt::AlignCenter, Icon::glyph(icon_));
}

}  // namespace features::cashier
