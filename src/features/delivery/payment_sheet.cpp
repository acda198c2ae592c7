/*
 * Runs the part of payment collection that the sheets share: switching between the choices and the
 * split form, working out the card's part, and returning the answer. A derived sheet builds
 * `choices_`, adds the result of `splitForm` to its layout and then calls `setSplit`. An answer
 * closes the route with a two-item list, which `askPaymentChoice` turns back into a
 * `PaymentChoice`.
 */
#include "features/delivery/payment_sheet.h"

#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/price_text.h"
#include "core/widgets/route.h"
#include "core/widgets/text_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace features::delivery {

PaymentSheet::PaymentSheet(double amount) : amount_(amount) {}

// The form is returned without a parent, so the caller must put it into a layout. Call this before
// `setSplit`, which uses `split_` and `cash_`.
QWidget *PaymentSheet::splitForm(const SplitNames &names, int spacing) {
    split_ = new QWidget;
    auto *column = new QVBoxLayout(split_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addWidget(styledLabel(QStringLiteral("Cash part"), AppTypography::label()));
    cash_ = new QLineEdit;
    cash_->setObjectName(names.cash);
    cash_->setValidator(new MoneyInputFormatter(cash_));
    cash_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(cash_);
    card_ = styledLabel(QString(), AppTypography::bodyMedium());
    card_->setObjectName(names.cardPart);
    column->addWidget(card_);
    auto *actions = new QHBoxLayout;
    auto *back = AppButton::outlined(QStringLiteral("Back"), [this] { setSplit(false); });
    back->setObjectName(names.back);
    auto *save = AppButton::primary(QStringLiteral("Save Split"), [this] {
        answer({cashPartOf(cash_->text(), amount_), QStringLiteral("Split")});
    });
    save->setObjectName(names.save);
    actions->addWidget(back, 1);
    actions->addWidget(save, 2);
    column->addLayout(actions);
    connect(cash_, &QLineEdit::textChanged, this, [this] { showCardPart(); });
    // Fills the line before anything is typed, when the card part is the whole amount.
    showCardPart();
    return split_;
}

void PaymentSheet::showCardPart() {
    // With an amount of 500, typing 200 shows 300. Typing 700 is capped at 500 and shows 0, the
    // same cap that Save Split applies.
    card_->setText(QStringLiteral("Card part: ") + PriceText::format(amount_ - cashPartOf(cash_->text(), amount_)));
}

// Needs both `choices_` and `split_` to exist.
void PaymentSheet::setSplit(bool split) {
    choices_->setVisible(!split);
    split_->setVisible(split);
    if (split) cash_->setFocus();
}

void PaymentSheet::answer(PaymentChoice choice) {
    // The order, cash then method, must match how `askPaymentChoice` reads the list.
    if (Route *route = Route::of(this)) route->close(QVariantList{choice.cash, choice.method});
}

QCoro::Task<std::optional<PaymentChoice>> askPaymentChoice(QWidget *from, PaymentSheet *sheet, double height) {
    BottomSheet *route = openBottomSheet(from, sheet, SheetOptions{height, true});
    const QVariant answer = co_await route->result();
    const QVariantList parts = answer.toList();
    // A sheet closed without an answer does not give two parts, so it comes back as no choice.
    if (parts.size() != 2) co_return std::nullopt;
    co_return PaymentChoice{parts[0].toDouble(), parts[1].toString()};
}

}  // namespace features::delivery
