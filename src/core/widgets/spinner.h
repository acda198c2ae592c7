#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A circular progress indicator: a turning arc of `stroke` pixels in `color`.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int side = 20, QWidget *parent = nullptr);
    // Off, every spinner holds its arc at the start: a picture then does not depend on how long it
    // took to draw. On unless set.
    static void setTurning(bool on);
    void setColor(const QColor &color);
    void setStroke(double stroke);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *turn_;
    QColor color_;
    double stroke_ = 2;
    int angle_ = 0;
};
