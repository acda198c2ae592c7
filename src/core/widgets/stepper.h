#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

// A bounded whole-number stepper: minus, the value, plus. A button is disabled at its bound.
class Stepper : public QFrame {
    Q_OBJECT
public:
    Stepper(int minimum, int maximum, int value, QWidget *parent = nullptr);
    int value() const { return value_; }
    // Clamped to the bounds.
    void setValue(int value);
    QPushButton *minusButton() const { return minus_; }
    QPushButton *plusButton() const { return plus_; }

signals:
    void valueChanged(int value);

private:
    void refresh();

    int minimum_;
    int maximum_;
    int value_;
    QPushButton *minus_;
    QLabel *label_;
    QPushButton *plus_;
};
