#pragma once

// What the two "Collect payment" sheets share, the counter's for a pickup and the rider's at the
// door: the payment choices in one view, the split form in the other (a cash part typed, the card
// takes the rest, Back and Save Split), and the choice the sheet answers with.

#include "core/widgets/widgets_fwd.h"
#include "features/delivery/pickup_settle.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

namespace features::delivery {

class PaymentSheet : public QWidget {
    Q_OBJECT
public:
    // The object names of the split form's cash field, card part line, Back and Save Split.
    struct SplitNames {
        QString cash;
        QString cardPart;
        QString back;
        QString save;
    };

protected:
    explicit PaymentSheet(double amount);

    // The split form, `spacing` between its rows (-1: the style's); shown by setSplit(true).
    QWidget *splitForm(const SplitNames &names, int spacing);
    // Shows `choices_` or the split form.
    void setSplit(bool split);
    void answer(PaymentChoice choice);

    QWidget *choices_ = nullptr;  // the payment choices, built by the sheet

private:
    void showCardPart();

    double amount_;
    QWidget *split_ = nullptr;
    QLineEdit *cash_ = nullptr;
    QLabel *card_ = nullptr;
};

// Opens `sheet` over `from`, `height` of the window high; none when dismissed.
QCoro::Task<std::optional<PaymentChoice>> askPaymentChoice(QWidget *from, PaymentSheet *sheet, double height);

}  // namespace features::delivery
