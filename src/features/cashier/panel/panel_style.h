#pragma once

// The bill panel's few fixed looks as one style sheet, set once on a root (the panel, a sheet, a
// dialog) and selected by dynamic properties, so a redraw parses no style sheet; its messages.

#include "core/theme/icon.h"
#include "core/widgets/snack_bar_message.h"
#include "core/widgets/widgets_fwd.h"

#include <QColor>
#include <QString>

#include <cstdint>

namespace features::cashier::panel_style {

enum class Ink {
    primary,
    secondary,
    muted,
    accent,
    green,
    violet,
    blue,
    amber,
    orange,
    teal,
    warning,
    error,
    whatsApp
};

QColor colourOf(Ink ink);
// "rgba(r,g,b,a)" of the colour at `alpha` (0..1), for style sheets.
QString rgba(const QColor &colour, double alpha);

// Sets the panel's style sheet on `root`; every look below works under such a root.
void useStyle(QWidget *root);
// Text in the ink's colour.
void setInk(QWidget *widget, Ink ink, bool bold = false);
// A pill-shaped chip: tinted with a 1.5 border and bold in the ink when selected, else neutral.
void chipLook(QPushButton *button, Ink ink, bool selected);
// A chip's icon: in the ink when selected, else grey like its label.
void chipIcon(QPushButton *button, Icon::Name icon, Ink ink, bool selected);
// A button's icon from the theme's icon set, in the ink.
void setIcon(QPushButton *button, Icon::Name icon, Ink ink);
// A 44 px close mark.
void closeButton(QPushButton *button);
// A box tinted with the ink and a thin border in it.
void tintBox(QWidget *box, Ink ink);
// A label on a tinted pill (the header chip).
void pillLook(QLabel *label, Ink ink);
// Other fixed looks: "qty" (round ± buttons), "link" (a flat text button), "dashed" and "outline"
// (framed tappable lines), "readout" (a read-only amount box), "strip" (transparent), "rowButton".
void look(QWidget *widget, const char *kind);

// A plain-text label in an ink.
QLabel *inkLabel(const QString &text, Ink ink, bool bold, QWidget *parent = nullptr);
// The money text of the current region.
QString money(double amount);

// A snack bar over the window of `from`, only while `from` is shown.
void showMessage(QWidget *from, const QString &text, int64_t durationMs = 4'000,
                 SnackBarMessage::Tone tone = SnackBarMessage::Tone::normal);

}  // namespace features::cashier::panel_style
