#pragma once

#include <QWidget>

// Decorative layers that lie behind a page: they take no input and paint only.

// Soft coloured circles fading into the page.
class BgOrbs : public QWidget {
    Q_OBJECT
public:
    explicit BgOrbs(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// A grid of dots every 28 pixels at 2 % opacity.
class GridPattern : public QWidget {
    Q_OBJECT
public:
    explicit GridPattern(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};
