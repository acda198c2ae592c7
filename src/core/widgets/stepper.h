#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QFrame>

#include <algorithm>

// A bounded whole-number stepper: minus, the value, plus. A button is disabled at its bound.
class Stepper : public QFrame {
    Q_OBJECT
public:
    Stepper(int minimum, int maximum, int value, QWidget *parent = nullptr);
    int value() const { return value_; }
    // Clamped to the bounds.
    void setValue(int value);
    // What one press adds or takes away (1 unless set); the result is still clamped.
    void setStep(int step) { step_ = std::max(1, step); }
    QPushButton *minusButton() const { return minus_; }
    QPushButton *plusButton() const { return plus_; }

signals:
    void valueChanged(int value);

private:
    void refresh();

    int minimum_;
    int maximum_;
    int value_;
    int step_ = 1;
    QPushButton *minus_;
    QLabel *label_;
    QPushButton *plus_;
};
