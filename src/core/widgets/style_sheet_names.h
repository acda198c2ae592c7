#pragma once

#include <QString>
#include <QVariant>

// The names a style sheet asks a widget for, by name, each time it works the widget's rules out:
// QWidget's own `styleSheet` (of the widget and of each of its parents), the theme's selectors
// and the notes the style sheet keeps on the widget itself. A widget without them at its own
// level looks through every class up to QObject, several times a widget; a class that names them
// (this, right after Q_OBJECT) answers at its own level. `styleSheet` is QWidget's own getter and
// setter; the others, unset, each read as nothing, as a name the widget does not have.
#define STYLE_SHEET_NAMES                                                                            \
    Q_PROPERTY(QString styleSheet READ styleSheet WRITE setStyleSheet)                               \
    Q_PROPERTY(QVariant page MEMBER styleSheetNames_page)                                            \
    Q_PROPERTY(QVariant divider MEMBER styleSheetNames_divider)                                      \
    Q_PROPERTY(QVariant tone MEMBER styleSheetNames_tone)                                            \
    Q_PROPERTY(QVariant textStyle MEMBER styleSheetNames_textStyle)                                  \
    Q_PROPERTY(QVariant _q_stylesheet_minw MEMBER styleSheetNames_minw)                              \
    Q_PROPERTY(QVariant _q_stylesheet_minh MEMBER styleSheetNames_minh)                              \
    Q_PROPERTY(QVariant _q_stylesheet_maxw MEMBER styleSheetNames_maxw)                              \
    Q_PROPERTY(QVariant _q_stylesheet_maxh MEMBER styleSheetNames_maxh)                              \
    Q_PROPERTY(QVariant _q_styleSheetWidgetFont MEMBER styleSheetNames_font)                         \
    QVariant styleSheetNames_page, styleSheetNames_divider, styleSheetNames_tone, styleSheetNames_textStyle; \
    QVariant styleSheetNames_minw, styleSheetNames_minh, styleSheetNames_maxw, styleSheetNames_maxh;          \
    QVariant styleSheetNames_font;
