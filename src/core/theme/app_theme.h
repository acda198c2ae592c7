#pragma once

#include <QString>

class QApplication;
class QPixmap;

// The application theme: one style sheet built from AppColors and AppTypography, applied once
// to the whole application. Controls pick their look by class name and by the dynamic
// properties the sheet knows ("textStyle", "variant", "selected", "tone", "error").
struct AppTheme {
    // Set by the root view on every build (always true: the region look is the UAE one).
    static bool isUae;

    // The application's style sheet for the theme flag.
    static QString theme(bool isUae);
    // Loads the typefaces packed in the program (once) and returns how many were new.
    static int loadFonts();
    // Fonts, palette, base font and style sheet on the application.
    static void apply(QApplication &app);
    // The application's logo at `side` logical pixels.
    static QPixmap logo(int side);
};
