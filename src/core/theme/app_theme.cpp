/*
 * Builds the look of the whole application and sets it on the QApplication. apply() is the entry:
 * it loads the typefaces, fills the palette, sets the base font and then installs the sheet that
 * theme() returns. theme() puts colours and font rules into one numbered template and slips in the
 * label rules that textStyleRules() makes from the type scale. loadFonts() remembers in a static
 * that it has run, so other code may call it first. logo() stands apart and only scales a picture
 * from the resources.
 */
#include "core/theme/app_theme.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/log.h"

#include <QApplication>
#include <QDirIterator>
#include <QFontDatabase>
#include <QPalette>
#include <QPixmap>

// apply() passes this to theme(), which ignores its argument, so neither value changes the sheet.
bool AppTheme::isUae = false;

namespace {

QString c(const QColor &color) {
    return cssColor(color);
}

// Writes one rule for each style of the type scale, so a label gets its font and colour from its
// "textStyle" property alone. The property must hold the getter's name exactly: "priceLarge"
// matches the rule made from AppTypography::priceLarge(), while a name outside the list matches
// nothing and the label keeps the general look.
QString textStyleRules() {
    int count = 0;
    const TextStyle *const *styles = AppTypography::all(&count);
    QString rules;
    for (int i = 0; i < count; ++i)
        rules += QStringLiteral("QLabel[textStyle=\"%1\"] { %2 }\n").arg(QLatin1String(styles[i]->name), styles[i]->css());
    return rules;
}

}  // namespace

QString AppTheme::theme(bool /*isUae*/) {
    // One light look whatever the region; the flag is taken for the callers' sake.
    const QString primary = c(AppColors::neonGreen());
    const QString text = c(AppColors::textPrimary());
    const QString secondaryText = c(AppColors::textSecondary());
    const QString muted = c(AppColors::textMuted());
    const QString border = c(AppColors::surfaceBorder());
    const QString light = c(AppColors::surfaceLight());
    const QString surface = c(AppColors::surface());
    const QString error = c(AppColors::error());
    const QString warning = c(AppColors::warning());
    const QString indicator = c(AppColors::railIndicator());
    // These two are runs of declarations that end in a semicolon, so a rule can go on after them,
    // as the AppButton rule does with its radius and padding. The button style names no colour,
    // which leaves the text colour to each variant.
    const QString body = AppTypography::bodyMedium().css();
    const QString buttonFont = AppTypography::button().css();

    // Each arg() call fills the lowest numbers still in the text: the first takes %1 to %9, the
    // second %10 to %18, the last %19 and %20. Every number must therefore stay in use somewhere;
    // if %7 vanished from the template, the values after it would all move to the wrong places. On
    // focus the border of a field grows from 1 to 2 px and the padding shrinks by 1 (14 + 1 = 13 +
    // 2), so the text does not jump.
    QString sheet = QStringLiteral(R"(
QWidget { %1 }
QMainWindow, QStackedWidget#pageStack, QWidget[page="true"] { background: %15; }
QToolTip { background: %2; color: %3; border: 1px solid %4; border-radius: 6px; padding: 4px 8px; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { width: 8px; background: transparent; }
QScrollBar:horizontal { height: 8px; background: transparent; }
QScrollBar::handle { background: %4; border-radius: 4px; min-height: 24px; min-width: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }

QFrame[divider="true"] { background: %4; border: none; min-height: 1px; max-height: 1px; }
QFrame[divider="vertical"] { background: %4; border: none; min-width: 1px; max-width: 1px; }

QLabel { background: transparent; color: %3; }

QPushButton#appBarAction, QToolButton { background: transparent; border: none; color: %3; }

AppButton { %10 border-radius: 12px; padding: 14px 24px; }
AppButton[variant="filled"] { background: %9; color: %15; border: none; }
AppButton[variant="filled"]:pressed { background: %11; }
AppButton[variant="filled"]:disabled { background: %4; color: %6; }
AppButton[variant="outlined"] { background: transparent; color: %9; border: 1px solid %9; }
AppButton[variant="outlined"]:pressed { background: %12; }
AppButton[variant="text"] { background: transparent; color: %9; border: none; padding: 10px 12px; min-height: 24px; }
AppButton[dense="true"] { padding: 10px 6px; }

AppCard { background: %2; border: 1px solid %4; border-radius: 16px; }
GlowCard { background: %2; border: 1px solid %16; border-radius: 16px; }

QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QComboBox {
  background: %13; color: %3; border: 1px solid %4; border-radius: 12px; padding: 14px 16px;
  selection-background-color: %9; selection-color: %15; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus { border: 2px solid %9; padding: 13px 15px; }
QLineEdit[error="true"] { border: 1px solid %7; }
QLineEdit[error="true"]:focus { border: 2px solid %7; padding: 13px 15px; }
QLineEdit[dense="true"] { padding: 14px 6px; }
QLineEdit[dense="true"]:focus { padding: 13px 5px; }
QComboBox::drop-down { border: none; width: 28px; }
QComboBox QAbstractItemView { background: %2; border: 1px solid %4; selection-background-color: %12; selection-color: %3; }

QFrame#dialogSurface { background: %2; border: 1px solid %4; border-radius: 20px; }
QFrame#sheetSurface { background: %2; border: 1px solid %4; border-top-left-radius: 20px; border-top-right-radius: 20px; border-bottom: none; }
QFrame#sheetHandle { background: %4; border-radius: 2px; min-height: 4px; max-height: 4px; min-width: 40px; max-width: 40px; }

SnackBar { background: %13; border-radius: 12px; border: 1px solid %4; }
SnackBar[tone="warning"] { background: %17; border: 1px solid %8; }
SnackBar[tone="error"] { background: %18; border: 1px solid %7; }
SnackBar > QLabel { color: %3; }
SnackBar > QPushButton { background: transparent; border: none; color: %9; %10 padding: 6px 8px; min-height: 32px; }

QWidget#shell\.rail, QWidget#shell\.bar { background: %2; }

Chip { background: %13; color: %5; border: 1px solid %4; border-radius: 22px; padding: 6px 16px; min-height: 30px; %10 }
Chip:checked { background: %12; color: %9; border: 1px solid %9; }
Chip:disabled { color: %6; }
Pill { background: %12; color: %9; border-radius: 10px; padding: 2px 8px; }
Pill[tone="warning"] { background: %19; color: %8; }
Pill[tone="error"] { background: %20; color: %7; }
Pill[tone="muted"] { background: %13; color: %5; }

SegmentedSwitch { background: %13; border: 1px solid %4; border-radius: 12px; }
SegmentedSwitch > QPushButton { background: transparent; border: none; border-radius: 10px; color: %5; padding: 8px 2px; min-height: 28px; %10 }
SegmentedSwitch > QPushButton:checked { background: %9; color: %15; }

Stepper { background: %13; border: 1px solid %4; border-radius: 12px; }
Stepper > QPushButton { background: transparent; border: none; color: %9; min-width: 44px; min-height: 44px; font-size: 20px; font-weight: 700; }
Stepper > QPushButton:disabled { color: %6; }
Stepper > QLabel { %14 }

PinBoxes QLineEdit { padding: 0px; font-size: 22px; font-weight: 700; qproperty-alignment: AlignCenter; }

QLabel[tone="secondary"] { color: %5; }
QLabel[tone="muted"] { color: %6; }
QLabel[tone="error"] { color: %7; }
QLabel[tone="warning"] { color: %8; }
QLabel[tone="accent"] { color: %9; }
QProgressBar { background: %13; border: none; border-radius: 3px; max-height: 6px; }
QProgressBar::chunk { background: %9; border-radius: 3px; }
QCheckBox, QRadioButton { color: %3; spacing: 10px; min-height: 44px; }
QCheckBox::indicator, QRadioButton::indicator { width: 20px; height: 20px; }
)")
                        .arg(body, surface, text, border, secondaryText, muted, error, warning, primary)
                        .arg(buttonFont, c(AppColors::secondary()), indicator, light, AppTypography::priceSmall().css(),
                             c(AppColors::background()), c(tinted(AppColors::neonGreen(), 77)),
                             c(tintedOnWhite(AppColors::warning(), 0x1C)), c(tintedOnWhite(AppColors::error(), 0x1B)))
                        .arg(c(tinted(AppColors::warning(), 34)), c(tinted(AppColors::error(), 34)));
    // Tones come last so they win over the colour of a label's text style.
    const qsizetype tones = sheet.indexOf(QStringLiteral("QLabel[tone=\"secondary\"]"));
    // A label with textStyle "bodySmall" and tone "error" matches two rules of equal weight, and
    // the later one decides: it keeps the small font and turns red. The text searched for must
    // stay the first of the label tone rules, since a tone written above it would land before the
    // text styles and lose its colour to them.
    return sheet.left(tones) + textStyleRules() + sheet.mid(tones);
}

// The static starts at -1, meaning not yet run. The first call returns the number of files
// registered, later calls return 0: with five files of which one fails, that is 4 and then 0. Qt's
// font database needs the application object, so it must exist before the first call.
int AppTheme::loadFonts() {
    static int loaded = -1;
    if (loaded >= 0) return 0;
    // Set before the loop, so a run that loads nothing still counts as done and is not repeated.
    loaded = 0;
    QDirIterator it(QStringLiteral(":/fonts"));
    while (it.hasNext()) {
        const QString path = it.next();
        // Qt returns -1 for a file it cannot use. That file is logged and skipped, and the rest
        // still load.
        if (QFontDatabase::addApplicationFont(path) >= 0)
            ++loaded;
        else
            logLine(QStringLiteral("[Theme] typeface %1 could not be loaded").arg(path));
    }
    return loaded;
}

// The typefaces come first so that the families named by the font and the sheet can be found when
// widgets take them up.
void AppTheme::apply(QApplication &app) {
    loadFonts();
    // Starting from the current palette keeps the roles not named here. Setting a role without a
    // colour group changes it for active, inactive and disabled widgets alike.
    QPalette palette = app.palette();
    palette.setColor(QPalette::Window, AppColors::background());
    palette.setColor(QPalette::Base, AppColors::surfaceLight());
    palette.setColor(QPalette::WindowText, AppColors::textPrimary());
    palette.setColor(QPalette::Text, AppColors::textPrimary());
    palette.setColor(QPalette::ButtonText, AppColors::textPrimary());
    palette.setColor(QPalette::PlaceholderText, AppColors::textMuted());
    palette.setColor(QPalette::Highlight, AppColors::neonGreen());
    palette.setColor(QPalette::HighlightedText, AppColors::background());
    palette.setColor(QPalette::Button, AppColors::surface());
    app.setPalette(palette);
    // The same style as the sheet's QWidget rule, so the application's font and the sheet agree.
    app.setFont(AppTypography::bodyMedium().font());
    app.setStyleSheet(theme(isUae));
}

// The picture is read from the resources once and scaled anew on each call. Its proportions are
// kept, so only the longer edge reaches `side`: a 200 x 100 picture at 40 becomes 40 x 20.
QPixmap AppTheme::logo(int side) {
    static const QPixmap source(QStringLiteral(":/brand/logo.png"));
    if (source.isNull()) return {};
    return source.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
