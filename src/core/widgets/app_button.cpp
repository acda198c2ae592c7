/*
 * Keeps a push button's look in step with its stored state: outlined, colour and loading. The
 * setters store a value and, where the look depends on it, call restyle(), which hands the state
 * to the theme through the "variant" property. label_ and icon_ hold the real content while
 * loading blanks what is shown, so the end of loading can put it back. Clicks arrive in press(),
 * which runs the action.
 */
#include "core/widgets/app_button.h"

#include "core/sound/haptics.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/spinner.h"

#include "core/widgets/text_style.h"

#include <QKeyEvent>
#include <QStyle>

namespace {
// A button's "&" marks a keyboard shortcut; labels (restaurant names too) show it as written.
QString shown(const QString &label) {
    QString text = label;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
}  // namespace

AppButton::AppButton(const QString &label, std::function<void()> action, QWidget *parent)
    : QPushButton(shown(label), parent), action_(std::move(action)), label_(label) {
    setCursor(Qt::PointingHandCursor);
    // Built once, with the first button, and shared by the later ones.
    static const QFont font = AppTypography::button().font();
    setFont(font);
    setIconSize(QSize(18, 18));
    connect(this, &QPushButton::clicked, this, &AppButton::press);
    restyle();
}

AppButton *AppButton::primary(const QString &label, std::function<void()> action, QWidget *parent) {
    return new AppButton(label, std::move(action), parent);
}

AppButton *AppButton::outlined(const QString &label, std::function<void()> action, QWidget *parent) {
    auto *b = new AppButton(label, std::move(action), parent);
    b->setOutlined(true);
    return b;
}

void AppButton::press() {
    // The mouse and key overrides below stop input while loading; this check also covers a click()
    // made from code, which passes through neither.
    if (loading_) return;
    haptics::lightImpact();
    if (action_) action_();
}

void AppButton::setLabel(const QString &label) {
    label_ = label;
    // While loading, only label_ changes; setLoading(false) reads it back.
    if (!loading_) setText(shown(label));
    updateGeometry();
}

void AppButton::setButtonIcon(const QIcon &icon) {
    icon_ = icon;
    if (!loading_) setIcon(icon);
    updateGeometry();
}

void AppButton::setLoading(bool loading) {
    if (loading_ == loading) return;
    loading_ = loading;
    // The spinner replaces label and icon; the button keeps the size its label gave it.
    const QSize before = isVisible() ? size() : sizeHint();
    setText(loading ? QString() : shown(label_));
    setIcon(loading ? QIcon() : icon_);
    // The size was measured before the text was emptied: a button showing at 140 by 48 gets at
    // least that as its minimum, and a larger minimum already set stands.
    if (loading) setMinimumSize(std::max(minimumWidth(), before.width()), std::max(minimumHeight(), before.height()));
    setCursor(loading ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // Made on first need: most buttons never load.
    if (loading && !spinner_) {
        spinner_ = new Spinner(20, this);
        // No resize need follow, so a new spinner is centred here; its colour comes from restyle()
        // at the end.
        placeSpinner();
    }
    if (spinner_) spinner_->setVisible(loading);
    restyle();
}

void AppButton::setOutlined(bool outlined) {
    outlined_ = outlined;
    restyle();
}

void AppButton::setColor(std::optional<QColor> color) {
    color_ = std::move(color);
    restyle();
}

void AppButton::setButtonWidth(int width) {
    setFixedWidth(width);
    setSizePolicy(QSizePolicy::Fixed, sizePolicy().verticalPolicy());
}

// Undoes setButtonWidth(): a fixed width pins both minimum and maximum, and both must be released
// before the Expanding policy can widen the button.
void AppButton::setFillWidth() {
    setMinimumWidth(0);
    setMaximumWidth(QWIDGETSIZE_MAX);
    setSizePolicy(QSizePolicy::Expanding, sizePolicy().verticalPolicy());
}

QString AppButton::variant() const {
    return outlined_ ? QStringLiteral("outlined") : QStringLiteral("filled");
}

QSize AppButton::sizeHint() const {
    const QSize hint = QPushButton::sizeHint();
    // Only the height has a floor, 48; the width stays what Qt works out from label and icon.
    return QSize(hint.width(), std::max(hint.height(), 48));
}

bool AppButton::hitButton(const QPoint &pos) const {
    // Qt asks this as the mouse is pressed and released, so while loading the button neither goes
    // down nor clicks.
    return !loading_ && QPushButton::hitButton(pos);
}

void AppButton::keyPressEvent(QKeyEvent *event) {
    if (loading_) {
        // An ignored key travels on to the parent widget instead of being swallowed here.
        event->ignore();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void AppButton::resizeEvent(QResizeEvent *event) {
    QPushButton::resizeEvent(event);
    placeSpinner();
}

void AppButton::placeSpinner() {
    // Half of the space left over on each axis: a 20-pixel spinner in a 200 by 48 button sits at
    // (90, 14).
    if (spinner_) spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

void AppButton::restyle() {
    const QColor colour = color_.value_or(AppColors::neonGreen());
    // On a filled button the spinner lies on the colour itself, so it takes the background colour
    // to stand out.
    if (spinner_) spinner_->setColor(outlined_ ? colour : AppColors::background());
    setProperty("variant", variant());
    // A colour of its own is the only rule a button carries itself; everything else is the theme's.
    if (color_) {
        const QString css = cssColor(colour);
        setStyleSheet(outlined_ ? QStringLiteral("AppButton { color: %1; border: 1px solid %1; }").arg(css)
                                : QStringLiteral("AppButton { background: %1; }").arg(css));
    } else if (!styleSheet().isEmpty()) {
        // Drops the rule an earlier setColor() left behind.
        setStyleSheet(QString());
    }
    // Must come after the property is set: Qt does not re-evaluate property selectors by itself
    // when a property changes.
    repolish(this);
}
