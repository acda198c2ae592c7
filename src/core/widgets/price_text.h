#pragma once

#include "core/widgets/measured_label.h"

struct TextStyle;

// An amount as the current region's money text ("₹1,23,457" or "AED 1,234.50").
class PriceText : public MeasuredLabel {
    Q_OBJECT
public:
    PriceText(double amount, const TextStyle &style, QWidget *parent = nullptr);
    void setAmount(double amount);
    double amount() const { return amount_; }

    // The region of the stored settings decides the form; trimmed; without the symbol when asked.
    static QString format(double amount, bool showSymbol = true);

private:
    double amount_;
};
