/*
 * Gives the bill panel its look through one style sheet whose rules are picked by dynamic
 * properties on the widgets. useStyle sets the sheet on a root widget, and the helpers then set
 * "ink", "chip", "box", "pill" or "look" on widgets below it, with setLook restyling on a change.
 * A property without a matching rule has no visible effect, so names must agree between the
 * helpers and buildStyleSheet. Icons are outside the sheet's reach and are coloured directly.
 */
#include "features/cashier/panel/panel_style.h"

#include "core/theme/app_colors.h"
#include "core/widgets/price_text.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"

#include <QLabel>
#include <QPushButton>
#include <QVariant>

#include <array>

namespace features::cashier::panel_style {

namespace {

// Used both to draw an icon and as the button's icon size, so the two match.
constexpr int kIconSide = 18;

// The inks that get rules in the sheet. One left out here could still be set on a widget but would
// match nothing.
constexpr std::array kInks = {Ink::primary, Ink::secondary, Ink::muted,   Ink::accent, Ink::green,
                              Ink::violet,  Ink::blue,      Ink::amber,   Ink::orange, Ink::teal,
                              Ink::warning, Ink::error,     Ink::whatsApp};

// The sheet's selectors and the widgets' properties both take the name from here, which keeps them
// equal. The switch has no default, so a compiler can warn about an ink without a case.
const char *nameOf(Ink ink) {
    switch (ink) {
        case Ink::primary:
            return "primary";
        case Ink::secondary:
            return "secondary";
        case Ink::muted:
            return "muted";
        case Ink::accent:
            return "accent";
        case Ink::green:
            return "green";
        case Ink::violet:
            return "violet";
        case Ink::blue:
            return "blue";
        case Ink::amber:
            return "amber";
        case Ink::orange:
            return "orange";
        case Ink::teal:
            return "teal";
        case Ink::warning:
            return "warning";
        case Ink::error:
            return "error";
        case Ink::whatsApp:
            return "whatsApp";
    }
    return "primary";
}

// Sets a property and restyles the widget when the value changed on a widget already styled.
void setLook(QWidget *widget, const char *property, const QVariant &value) {
    if (widget->property(property) == value) return;
    widget->setProperty(property, value);
    // Qt does not look at property selectors again when a dynamic property changes; without this
    // the old look would stay.
    repolish(widget);
}

QString buildStyleSheet() {
    const QString surface = cssColor(AppColors::surface());
    const QString border = cssColor(AppColors::surfaceBorder());
    const QString secondary = cssColor(AppColors::textSecondary());
    QString css;
    for (Ink ink : kInks) {
        const QColor c = colourOf(ink);
        const QString n = QString::fromLatin1(nameOf(ink));
        // For green this gives *[ink="green"]{color:…;}, which matches any widget class.
        css += QStringLiteral("*[ink=\"%1\"]{color:%2;}").arg(n, cssColor(c));
        // Height adds up to 44: 30 of content, 6 of padding twice and a border of 1 twice. The
        // radius of 22 is half of that, which makes the ends round.
        css += QStringLiteral(
                   "QPushButton[chip=\"%1\"]{background:%2;border:1px solid %3;border-radius:22px;color:%4;"
                   "padding:6px 14px;min-height:30px;}")
                   .arg(n, surface, border, secondary);
        // Has one more attribute than the plain chip rule and so wins over it; padding, radius and
        // minimum height still come from that rule.
        css += QStringLiteral(
                   "QPushButton[chip=\"%1\"][selected=\"true\"]{background:%2;border:1.5px solid %3;"
                   "color:%3;font-weight:700;}")
                   .arg(n, rgba(c, 0.20), cssColor(c));
        // Fill and border are the ink itself at low alpha, so the background shows through and one
        // colour serves both.
        css += QStringLiteral("*[box=\"%1\"]{background:%2;border:1px solid %3;border-radius:10px;}")
                   .arg(n, rgba(c, 0.10), rgba(c, 0.45));
        css += QStringLiteral(
                   "QLabel[pill=\"%1\"]{color:%2;background:%3;border-radius:10px;padding:3px 10px;"
                   "font-weight:700;}")
                   .arg(n, cssColor(c), rgba(c, 0.14));
    }
    css += QStringLiteral("*[bold=\"true\"]{font-weight:700;}");
    // Equal minimum and maximum hold the content at 44 by 44 whatever the text, and zero padding
    // adds nothing to it.
    css += QStringLiteral(
               "QPushButton[look=\"qty\"]{border:1px solid %1;border-radius:22px;font-weight:700;"
               "background:%2;min-width:44px;max-width:44px;min-height:44px;max-height:44px;padding:0;}")
               .arg(border, cssColor(AppColors::background()));
    // 40 of content and 2 of padding twice again make a height of 44.
    css += QStringLiteral(
        "QPushButton[look=\"link\"]{text-align:left;border:none;padding:2px 0;background:transparent;"
        "min-height:40px;}");
    css += QStringLiteral(
               "QPushButton[look=\"dashed\"]{text-align:left;border:1px dashed %1;border-radius:8px;"
               "padding:6px 10px;background:transparent;color:%2;min-height:30px;}")
               .arg(border, secondary);
    css += QStringLiteral(
               "QPushButton[look=\"outline\"]{text-align:left;border:1px solid %1;border-radius:8px;"
               "padding:6px 10px;background:transparent;color:%2;min-height:30px;}")
               .arg(border, secondary);
    css += QStringLiteral(
               "QLabel[look=\"readout\"]{background:%1;border:1px solid %2;border-radius:8px;"
               "font-weight:600;min-height:36px;padding:0 10px;}")
               .arg(surface, border);
    css += QStringLiteral("*[look=\"strip\"]{background:transparent;}");
    // 32 of content and 6 of padding twice: 44 once more.
    css += QStringLiteral("QPushButton[look=\"rowButton\"]{text-align:left;padding:6px 4px;min-height:32px;}");
    css += QStringLiteral(
        "QPushButton[look=\"barText\"]{text-align:left;border:none;background:transparent;min-height:44px;}");
    css += QStringLiteral(
        "QPushButton[look=\"close\"]{border:none;background:transparent;min-width:44px;max-width:44px;"
        "min-height:44px;padding:0;}");
    return css;
}

}  // namespace

// Colour counterpart of nameOf. A new ink needs a case in both functions and an entry in kInks.
QColor colourOf(Ink ink) {
    switch (ink) {
        case Ink::primary:
            return AppColors::textPrimary();
        case Ink::secondary:
            return AppColors::textSecondary();
        case Ink::muted:
            return AppColors::textMuted();
        case Ink::accent:
            return AppColors::neonGreen();
        case Ink::green:
            return AppColors::cashGreen();
        case Ink::violet:
            return AppColors::violet();
        case Ink::blue:
            return AppColors::cardBlue();
        case Ink::amber:
            return AppColors::creditAmber();
        case Ink::orange:
            return AppColors::orange();
        case Ink::teal:
            // AppColors::secondary() is the teal, not to be mixed up with Ink::secondary, which is
            // the secondary text colour.
            return AppColors::secondary();
        case Ink::warning:
            return AppColors::warning();
        case Ink::error:
            return AppColors::error();
        case Ink::whatsApp:
            return AppColors::whatsAppGreen();
    }
    return AppColors::textPrimary();
}

// Writes the colour for a style sheet with two decimals of alpha: 0, 200, 83 at 0.1 gives
// "rgba(0,200,83,0.10)". QString::number uses a dot in every locale, so no decimal comma can split
// the list.
QString rgba(const QColor &colour, double alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(QString::number(alpha, 'f', 2));
}

void useStyle(QWidget *root) {
    // Built on the first call and reused after it, with the colours AppColors gave at that moment.
    static const QString css = buildStyleSheet();
    // Replaces any sheet the root had and applies to the root and all its descendants.
    root->setStyleSheet(css);
}

// Sets both properties each time, so a call with bold false also takes an earlier bold away.
void setInk(QWidget *widget, Ink ink, bool bold) {
    setLook(widget, "ink", QString::fromLatin1(nameOf(ink)));
    setLook(widget, "bold", bold);
}

void chipLook(QPushButton *button, Ink ink, bool selected) {
    setLook(button, "chip", QString::fromLatin1(nameOf(ink)));
    setLook(button, "selected", selected);
}

void chipIcon(QPushButton *button, Icon::Name icon, Ink ink, bool selected) {
    // An icon is already drawn in its colour, so this has to be called again when the selection
    // changes; chipLook does not touch it. Unselected, it takes the secondary colour of the chip's
    // text.
    button->setIcon(Icon::icon(icon, selected ? colourOf(ink) : AppColors::textSecondary(), kIconSide));
    button->setIconSize(QSize(kIconSide, kIconSide));
}

void setIcon(QPushButton *button, Icon::Name icon, Ink ink) {
    button->setIcon(Icon::icon(icon, colourOf(ink), kIconSide));
    button->setIconSize(QSize(kIconSide, kIconSide));
}

// The text is emptied so that the icon stands alone; the tooltip carries the meaning.
void closeButton(QPushButton *button) {
    button->setText(QString());
    look(button, "close");
    setIcon(button, Icon::close, Ink::secondary);
    button->setToolTip(QStringLiteral("Remove"));
}

void tintBox(QWidget *box, Ink ink) {
    setLook(box, "box", QString::fromLatin1(nameOf(ink)));
}

// The pill rule names QLabel as well as the property, so its text colour wins over an ink set on
// the same label.
void pillLook(QLabel *label, Ink ink) {
    setLook(label, "pill", QString::fromLatin1(nameOf(ink)));
}

// The kind must be one spelled out in buildStyleSheet. A widget holds one look at a time, as a new
// kind replaces the old.
void look(QWidget *widget, const char *kind) {
    setLook(widget, "look", QString::fromLatin1(kind));
}

QLabel *inkLabel(const QString &text, Ink ink, bool bold, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    // Without this QLabel guesses the format, and a text with tags in it would be drawn as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    setInk(label, ink, bold);
    return label;
}

QString money(double amount) {
    return PriceText::format(amount);
}

void showMessage(QWidget *from, const QString &text, int64_t durationMs, SnackBarMessage::Tone tone) {
    // A widget is also not visible while a parent is hidden; the message is then dropped, not kept
    // for later.
    if (!from || !from->isVisible()) return;
    showSnackBar(from, {.text = text, .durationMs = durationMs, .tone = tone});
}

}  // namespace features::cashier::panel_style
