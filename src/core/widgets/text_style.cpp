/*
 * Makes labels in the app's type styles and changes their look at run time. Style and tone travel
 * as dynamic properties that style sheet selectors match, while the font is set directly. A
 * label's own colour is held by a helper object that lives as its child and answers palette
 * changes. The remaining functions reapply a style sheet, make divider lines and cut text to fit.
 */
#include "core/widgets/text_style.h"

#include "core/theme/app_typography.h"
#include "core/widgets/measured_label.h"
#include "core/widgets/wrapping_label.h"

#include <QFrame>
#include <QLabel>
#include <QFontMetrics>
#include <QEvent>
#include <QPalette>
#include <QStyle>
#include <QTextLayout>

void applyTextStyle(QLabel *label, const TextStyle &style) {
    // Fixed as plain text, so markup in a label's text is shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setFont(style.font());
    label->setProperty("textStyle", QString::fromLatin1(style.name));
}

QLabel *styledLabel(const QString &text, const TextStyle &style, QWidget *parent) {
    auto *label = new MeasuredLabel(QString(), parent);
    applyTextStyle(label, style);
    label->setText(text);
    return label;
}

QLabel *captionLabel(const QString &text, QWidget *parent) {
    QLabel *label = styledLabel(text, AppTypography::label(), parent);
    label->setProperty("tone", QStringLiteral("secondary"));
    return label;
}

QLabel *wrappedLabel(const QString &text, const TextStyle &style, const QString &tone) {
    auto *label = new WrappingLabel;
    applyTextStyle(label, style);
    label->setText(text);
    if (!tone.isEmpty()) label->setProperty("tone", tone);
    return label;
}

namespace {

constexpr QPalette::ColorRole kOwnTextRole = QPalette::BrightText;
constexpr const char *kOwnTextColour = "ownTextColour";

// Keeps a label's own text colour in its palette: a polish sets the label's foreground role to
// the colour of the rules it matches.
class OwnTextColour : public QObject {
public:
    OwnTextColour(QLabel *label, const QColor &colour) : QObject(label), colour_(colour) {
        setObjectName(QLatin1String(kOwnTextColour));
        label->setForegroundRole(kOwnTextRole);
        // Runs before the filter is installed, so this first palette change does not come back
        // through eventFilter.
        restore(label);
        label->installEventFilter(this);
    }

    void setColour(QLabel *label, const QColor &colour) {
        colour_ = colour;
        restore(label);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::PaletteChange) restore(static_cast<QLabel *>(watched));
        return false;
    }

private:
    void restore(QLabel *label) const {
        const QPalette now = label->palette();
        // Setting the palette raises another PaletteChange, which lands here again; stopping when
        // all three colour groups already match ends that round.
        if (now.color(QPalette::Active, kOwnTextRole) == colour_ && now.color(QPalette::Inactive, kOwnTextRole) == colour_ &&
            now.color(QPalette::Disabled, kOwnTextRole) == colour_)
            return;
        QPalette palette = now;
        palette.setColor(kOwnTextRole, colour_);
        label->setPalette(palette);
    }

    QColor colour_;
};

}  // namespace

void setTextColour(QLabel *label, const QColor &colour) {
    // The helper has no Q_OBJECT, so it is looked up by its name and not by its type. The cast
    // relies on no other direct child of a label bearing that name. A second call reuses the
    // helper, leaving one filter per label.
    if (auto *own = label->findChild<QObject *>(QLatin1String(kOwnTextColour), Qt::FindDirectChildrenOnly))
        static_cast<OwnTextColour *>(own)->setColour(label, colour);
    else
        new OwnTextColour(label, colour);
}

void repolish(QWidget *widget) {
    if (!widget->testAttribute(Qt::WA_WState_Polished)) return;
    // Unpolishing first drops the look already worked out, so that polish matches the rules
    // against the current property values.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

QFrame *dividerLine(QWidget *parent, bool vertical) {
    auto *line = new QFrame(parent);
    line->setProperty("divider", vertical ? QStringLiteral("vertical") : QStringLiteral("true"));
    return line;
}

QString elidedLines(const QString &text, const QFont &font, int width, int lines) {
    const QFontMetrics fm(font);
    // Text that fits comes back unchanged from elidedText, without a line break.
    if (lines <= 1 || fm.horizontalAdvance(text) <= width) return fm.elidedText(text, Qt::ElideRight, width);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    layout.endLayout();
    // The layout is used only to find where the first line breaks. If "Paneer tikka masala" breaks
    // after "tikka", cut is 13 with the space counted; trimming removes that space and "masala"
    // becomes the second line. Any value of lines above 1 gives two lines at most.
    const int cut = first.textLength();
    return text.left(cut).trimmed() + QLatin1Char('\n') + fm.elidedText(text.mid(cut).trimmed(), Qt::ElideRight, width);
}
