#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A circular progress indicator: a turning arc of `stroke` pixels in `color`.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int side = 20, QWidget *parent = nullptr);
    void setColor(const QColor &color);
    void setStroke(double stroke);
    // Off: every spinner stands still at its first angle (pictures, where a turning arc would
    // show wherever it was when the picture was taken).
    static void setTurning(bool turning);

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
