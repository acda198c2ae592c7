/*
 * Colours, fonts and small widget builders that the kitchen's views put together. Colours become
 * style sheet text through kitchenCss and kitchenTint, and kitchenLabel is the base of the icon
 * texts and banners. A label's size and weight travel with it as dynamic properties, so a caller
 * that replaces its style sheet can put them back with kitchenFontCss. ProgressLine and
 * ElapsedPill paint themselves from stored values instead, and TapFilter turns a mouse release
 * into a callback.
 */
#include "features/kitchen/widgets/kitchen_style.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/elided_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace features::kitchen {

QColor kitchenBackground() {
    return AppColors::kitchenBackground();
}

// Goes through the palette rather than a style sheet, so no rule cascades to the children. The
// Window role is painted only while autoFillBackground is on, so both settings are needed.
void fillKitchenBackground(QWidget *widget) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, kitchenBackground());
    widget->setPalette(palette);
}
QColor kitchenCard() {
    return AppColors::kitchenCard();
}
QColor kitchenDim() {
    return AppColors::kitchenDim();
}

QString kitchenCss(const QColor &c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 2);
}

// `opacity` replaces the alpha that `colour` already has; the two are not multiplied. A
// half-transparent colour passed with 0.2 comes out at 0.20, not 0.10.
QString kitchenTint(const QColor &colour, double opacity) {
    QColor c = colour;
    c.setAlphaF(float(opacity));
    return kitchenCss(c);
}

// The size is in pixels, matching kitchenMonoCss, so a painted text and a styled one agree at the
// same number.
QFont kitchenMonoFont(int pixelSize) {
    QFont font(AppTypography::moneyFamily());
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

// Size and weight are set twice, as a QFont and in the style sheet, because the theme's sheet
// would otherwise win over the font. An ElidedLabel is returned as a plain QLabel, so callers
// treat both kinds alike.
QLabel *kitchenLabel(const QString &text, int pixelSize, bool bold, QWidget *parent, const QColor &colour,
                     bool elides) {
    QLabel *label = elides ? new ElidedLabel(text, parent) : new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);  // order documents carry outside text
    QFont font(AppTypography::textFamily());
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    // Both properties must be set before the style sheet below is built, since kitchenFontCss
    // reads them back from the label.
    label->setProperty("kitchenPx", pixelSize);
    label->setProperty("kitchenBold", bold);
    label->setStyleSheet(
        QStringLiteral("QLabel{%1color:%2;background:transparent;}").arg(kitchenFontCss(label), kitchenCss(colour)));
    return label;
}

// A widget that did not come from kitchenLabel has no "kitchenPx" and yields an empty fragment, so
// it can still be put into a sheet without naming a size. A bold 16 px label gives
// "font-size:16px;font-weight:700;".
QString kitchenFontCss(const QWidget *label) {
    const QVariant px = label->property("kitchenPx");
    if (!px.isValid()) return {};
    return QStringLiteral("font-size:%1px;font-weight:%2;")
        .arg(px.toInt())
        .arg(label->property("kitchenBold").toBool() ? 700 : 400);
}

QString kitchenMonoCss(int pixelSize) {
    return QStringLiteral("font-family:'%1';font-size:%2px;font-weight:700;").arg(AppTypography::moneyFamily()).arg(pixelSize);
}

QFrame *kitchenDivider(QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:%1;border:none;").arg(kitchenTint(AppColors::kitchenText(), 0.08)));
    return line;
}

// The button comes back without an icon or a click handler; both are left to the caller.
QToolButton *kitchenToolButton(const QString &name, const QString &tip, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFixedSize(44, 44);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The icon is drawn 4 px larger than the text, so 14 px words get an 18 px icon. The label takes
// all the spare width, which is what gives wrapped text a width to break at.
QWidget *kitchenIconText(Icon::Name icon, const QString &text, int pixelSize, bool bold, QWidget *parent,
                         const QColor &colour, bool wraps) {
    auto *box = new QWidget(parent);
    box->setStyleSheet(QStringLiteral("background:transparent;"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(Icon::label(icon, colour, pixelSize + 4, box), 0, wraps ? Qt::AlignTop : Qt::AlignVCenter);
    QLabel *label = kitchenLabel(text, pixelSize, bold, box, colour);
    label->setObjectName(QStringLiteral("text"));
    label->setWordWrap(wraps);
    if (wraps) label->setAlignment(Qt::AlignLeft | Qt::AlignTop);  // its first line beside the icon
    row->addWidget(label, 1, wraps ? Qt::AlignTop : Qt::Alignment());
    return box;
}

QFrame *kitchenBanner(const QList<Icon::Name> &icons, const QString &text, const QString &background,
                      const QColor &textColour, QWidget *parent, bool trailingIcon) {
    auto *banner = new QFrame(parent);
    banner->setObjectName(QStringLiteral("kitchenBanner"));
    banner->setStyleSheet(QStringLiteral("QFrame#kitchenBanner{background:%1;border-radius:8px;}").arg(background));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(8, 6, 8, 6);
    // The icons stand in the text's own line, so the words wrap only where a phone's ticket is
    // too narrow for them and the whole stays centred.
    QString glyphs;
    // Each glyph carries its own font family, size and normal weight inline, because the label
    // around it is set in bold 12 px text. The non-breaking space keeps an icon on the same line
    // as what follows it.
    for (Icon::Name icon : icons)
        glyphs += QStringLiteral("<span style=\"font-family:'%1';font-size:16px;font-weight:400;\">%2</span>&nbsp;")
                      .arg(Icon::family(), Icon::glyph(icon));
    // The words go into a rich text label, so they must be escaped here: a "<" in them would
    // otherwise be read as markup.
    QString html = glyphs + text.toHtmlEscaped();
    // The trailing icon repeats the first one. The empty check has to stay, as front() on an empty
    // list is undefined.
    if (trailingIcon && !icons.isEmpty())
        html += QStringLiteral("&nbsp;<span style=\"font-family:'%1';font-size:16px;font-weight:400;\">%2</span>")
                    .arg(Icon::family(), Icon::glyph(icons.front()));
    // Created empty because kitchenLabel makes plain-text labels; the format is switched to rich
    // text before the HTML is set.
    QLabel *label = kitchenLabel(QString(), 12, true, banner, textColour);
    label->setObjectName(QStringLiteral("text"));
    label->setTextFormat(Qt::RichText);
    label->setText(html);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    row->addWidget(label, 1);
    return banner;
}

// The sheet is opened first and restyled afterwards. The selectors match by object name, so they
// take effect only while the surface and its handle are called "sheetSurface" and "sheetHandle".
BottomSheet *openKitchenSheet(QWidget *from, QWidget *content, const SheetOptions &options) {
    BottomSheet *sheet = openBottomSheet(from, content, options);
    sheet->surface()->setStyleSheet(
        QStringLiteral("QFrame#sheetSurface{background:%1;border:1px solid %2;border-top-left-radius:20px;"
                       "border-top-right-radius:20px;border-bottom:none;}"
                       "QFrame#sheetHandle{background:%3;}")
            .arg(kitchenCss(kitchenBackground()), kitchenTint(AppColors::kitchenText(), 0.08),
                 kitchenTint(AppColors::kitchenText(), 0.25)));
    return sheet;
}

void setStyleIfChanged(QWidget *widget, const QString &styleSheet) {
    if (widget->styleSheet() != styleSheet) widget->setStyleSheet(styleSheet);
}

// Acts on the release, not the press, and returns true so the watched widget does not get that
// release itself. Other events and other buttons pass through. The type is tested before the cast,
// which is valid only for mouse events.
bool TapFilter::eventFilter(QObject *, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        onTap_();
        return true;
    }
    return false;
}

// The fraction is clamped once here, so painting can rely on it: 1.4 shows a full bar and -0.2 an
// empty one.
ProgressLine::ProgressLine(double fraction, const QColor &colour, QWidget *parent)
    : QWidget(parent), fraction_(std::clamp(fraction, 0.0, 1.0)), colour_(colour) {
    setFixedHeight(4);
}

// A faint white track is drawn over the full width, then the filled part on top. At a width of 200
// and a fraction of 0.25 the fill is 50 px wide.
void ProgressLine::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 20));
    p.drawRoundedRect(rect(), 2, 2);
    p.setBrush(colour_);
    p.drawRoundedRect(QRectF(0, 0, width() * fraction_, height()), 2, 2);
}

ElapsedPill::ElapsedPill(QWidget *parent) : QWidget(parent) {
    setFont(kitchenMonoFont(13));
    setStyleSheet(QStringLiteral("ElapsedPill{%1}").arg(kitchenMonoCss(13)));  // over the theme's body font
    setFixedSize(sizeHint());
}

namespace {
constexpr int kPillIcon = 14;
}

// Measures the fixed sample "000:00" rather than the current text, so the width stays the same as
// the time grows from "9:59" to "10:00". The parts are icon, 4 px gap, text and 16 px of side
// padding: with a sample 48 px wide, 14 + 4 + 48 + 16 = 82.
QSize ElapsedPill::sizeHint() const {
    return {kPillIcon + 4 + QFontMetrics(font()).horizontalAdvance(QStringLiteral("000:00")) + 16, 26};
}

// Only a repaint is requested, and only when something differs, so a tick that changes nothing
// costs four comparisons.
void ElapsedPill::setLook(const QString &text, const QColor &background, const QColor &border,
                          const QColor &textColour) {
    if (text == text_ && background == background_ && border == border_ && textColour == textColour_) return;
    text_ = text;
    background_ = background;
    border_ = border;
    textColour_ = textColour;
    update();
}

void ElapsedPill::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border_, 1));
    p.setBrush(background_);
    // A 1 px pen is centred on its path, so the half-pixel inset keeps the whole border inside the
    // widget and on full pixels.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    // The clock icon, then the time, centred together.
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text_);
    // Centres icon, gap and text as one block: in a pill 82 wide with a text of 40, (82 - 58) / 2
    // leaves 12 px on the left.
    const int left = (width() - (kPillIcon + 4 + textWidth)) / 2;
    p.setPen(textColour_);
    p.setFont(Icon::font(kPillIcon));
    p.drawText(QRect(left, 0, kPillIcon, height()), Qt::AlignCenter, Icon::glyph(Icon::schedule));
    // The painter still holds the icon font here, so the pill's own font must be set again before
    // the time is drawn.
    p.setFont(font());
    p.drawText(QRect(left + kPillIcon + 4, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text_);
}

}  // namespace features::kitchen
