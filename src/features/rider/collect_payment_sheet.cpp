/*
 * Builds the sheet on which the rider records how an order was paid, and gives callers one
 * awaitable call that shows it and returns the choice. Cash and Card answer at once, while Split
 * switches the sheet into the split mode of its PaymentSheet base, which also supplies answer()
 * and the form for the two parts. With no widget to show it from, the call returns none without
 * building a sheet.
 */
#include "features/rider/collect_payment_sheet.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/price_text.h"
#include "core/widgets/text_style.h"
#include "features/rider/object_names.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::rider {

CollectPaymentSheet::CollectPaymentSheet(double amount) : PaymentSheet(amount) {
    setObjectName(names::kCollect);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 4, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(styledLabel(QStringLiteral("Collect payment"), AppTypography::headingSmall()));
    QLabel *caption = styledLabel(QStringLiteral("Amount to collect"), AppTypography::bodySmall());
    caption->setProperty("tone", QStringLiteral("secondary"));
    layout->addWidget(caption);
    auto *price = new PriceText(amount, AppTypography::priceLarge());
    price->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::veg().name()));
    layout->addWidget(price);

    choices_ = new QWidget;
    auto *tiles = new QVBoxLayout(choices_);
    tiles->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    // The string in the answer is separate from the button's label, so the label can be reworded
    // without changing what the caller receives as the payment method.
    auto *cash = AppButton::primary(QStringLiteral("Cash"), [this] { answer({0, QStringLiteral("Cash")}); });
    cash->setButtonIcon(Icon::icon(Icon::payments, AppColors::background(), 20));
    cash->setObjectName(names::kCollectCash);
    auto *card = AppButton::primary(QStringLiteral("Card"), [this] { answer({0, QStringLiteral("Card")}); });
    card->setButtonIcon(Icon::icon(Icon::creditCard, AppColors::background(), 20));
    card->setObjectName(names::kCollectCard);
    row->addWidget(cash, 1);
    row->addWidget(card, 1);
    tiles->addLayout(row);
    auto *split = AppButton::outlined(QStringLiteral("Split (Cash + Card)"), [this] { setSplit(true); });
    split->setObjectName(names::kCollectSplit);
    split->setFillWidth();
    tiles->addWidget(split);
    layout->addWidget(choices_);

    layout->addWidget(
        splitForm({names::kCollectCashPart, names::kCollectCardPart, names::kCollectBack, names::kCollectSave}, -1));
    layout->addStretch(1);
    // Comes last because choices_ and the split form must both exist before the mode is set; the
    // sheet opens on the tiles, not the form.
    setSplit(false);
}

QCoro::Task<std::optional<PaymentChoice>> showCollectPaymentSheet(QWidget *from, double amount) {
    if (!from) co_return std::nullopt;
    co_return co_await delivery::askPaymentChoice(from, new CollectPaymentSheet(amount), 0.55);
}

}  // namespace features::rider
