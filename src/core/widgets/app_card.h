#pragma once

#include "core/widgets/style_sheet_names.h"

#include <QFrame>

#include <functional>

// A card: the surface colour, a 1-pixel border, corners of 16 and padding around its content
// (16 by default). With a tap action it shows the hand cursor and runs it on a click.
class AppCard : public QFrame {
    Q_OBJECT
    STYLE_SHEET_NAMES
public:
    explicit AppCard(QWidget *parent = nullptr, int padding = 16);
    void setOnTap(std::function<void()> onTap);
    // Border and background other than the theme's (a selected table, a warning card).
    void setColors(const QColor &border, const QColor &background);

signals:
    void tapped();
};

// The headline-figure card: a soft accent glow around the surface, padding 20, no tap.
class GlowCard : public QFrame {
    Q_OBJECT
    STYLE_SHEET_NAMES
public:
    explicit GlowCard(QWidget *parent = nullptr);
};
