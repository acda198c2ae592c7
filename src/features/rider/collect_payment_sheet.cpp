#include "features/rider/collect_payment_sheet.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/price_text.h"
#include "core/widgets/route.h"
#include "core/widgets/text_style.h"
#include "features/rider/object_names.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace features::rider {

CollectPaymentSheet::CollectPaymentSheet(double amount) : amount_(amount) {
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

    tiles_ = new QWidget;
    auto *tiles = new QVBoxLayout(tiles_);
    tiles->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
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
    layout->addWidget(tiles_);

    split_ = new QWidget;
    auto *column = new QVBoxLayout(split_);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(styledLabel(QStringLiteral("Cash part"), AppTypography::label()));
    cash_ = new QLineEdit;
    cash_->setObjectName(names::kCollectCashPart);
    cash_->setValidator(new MoneyInputFormatter(cash_));
    cash_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(cash_);
    card_ = styledLabel(QString(), AppTypography::bodyMedium());
    card_->setObjectName(names::kCollectCardPart);
    column->addWidget(card_);
    auto *actions = new QHBoxLayout;
    auto *back = AppButton::outlined(QStringLiteral("Back"), [this] { setSplit(false); });
    back->setObjectName(names::kCollectBack);
    auto *save = AppButton::primary(QStringLiteral("Save Split"), [this] {
        answer({delivery::cashPartOf(cash_->text(), amount_), QStringLiteral("Split")});
    });
    save->setObjectName(names::kCollectSave);
    actions->addWidget(back, 1);
    actions->addWidget(save, 2);
    column->addLayout(actions);
    layout->addWidget(split_);
    layout->addStretch(1);
    const auto showCard = [this] {
        card_->setText(QStringLiteral("Card part: ") + PriceText::format(amount_ - delivery::cashPartOf(cash_->text(), amount_)));
    };
    connect(cash_, &QLineEdit::textChanged, this, showCard);
    showCard();
    setSplit(false);
}

void CollectPaymentSheet::setSplit(bool split) {
    tiles_->setVisible(!split);
    split_->setVisible(split);
    if (split) cash_->setFocus();
}

void CollectPaymentSheet::answer(PaymentChoice choice) {
    if (Route *route = Route::of(this)) route->close(QVariantList{choice.cash, choice.method});
}

QCoro::Task<std::optional<PaymentChoice>> showCollectPaymentSheet(QWidget *from, double amount) {
    if (!from) co_return std::nullopt;
    BottomSheet *route = openBottomSheet(from, new CollectPaymentSheet(amount), SheetOptions{0.55, true});
    const QVariant answer = co_await route->result();
    const QVariantList parts = answer.toList();
    if (parts.size() != 2) co_return std::nullopt;
    co_return PaymentChoice{parts[0].toDouble(), parts[1].toString()};
}

}  // namespace features::rider
