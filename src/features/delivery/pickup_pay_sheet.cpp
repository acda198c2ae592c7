#include "features/delivery/pickup_pay_sheet.h"

#include "core/region/region_config.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/price_text.h"
#include "core/widgets/route.h"
#include "core/widgets/text_style.h"
#include "features/delivery/object_names.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace features::delivery {

namespace {

QString priceText(double amount) {
    return PriceText::format(amount);
}

}  // namespace

PickupPaySheet::PickupPaySheet(const WaiterOrder &order, double amount, bool upi, QString (*money)(double))
    : amount_(amount), money_(money) {
    setObjectName(names::kPickupPay);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 4, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(styledLabel(QStringLiteral("Collect payment"), AppTypography::headingSmall()));
    const QString name = order.customerName.value_or(QString()).trimmed();
    QLabel *line = styledLabel(QStringLiteral("%1 · #%2 · %3")
                                   .arg(name.isEmpty() ? QStringLiteral("Pickup") : name, order.displayOrderNumber(),
                                        money_(amount)),
                               AppTypography::bodyMedium());
    line->setObjectName(names::kPickupPayTitle);
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    layout->addWidget(line);

    methods_ = new QWidget;
    auto *column = new QVBoxLayout(methods_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QStringList methods{QStringLiteral("Cash"), QStringLiteral("Card")};
    if (upi) methods << QStringLiteral("UPI");
    for (const QString &method : methods) {
        auto *button = AppButton::primary(QStringLiteral("Paid by ") + method, [this, method] { answer({0, method}); });
        button->setObjectName(names::pickupPayMethod(method));
        button->setFillWidth();
        column->addWidget(button);
    }
    auto *row = new QHBoxLayout;
    auto *split = AppButton::outlined(QStringLiteral("Split"), [this] { setSplit(true); });
    split->setObjectName(names::kPickupPaySplit);
    auto *credit = AppButton::outlined(QStringLiteral("Credit"), [this] { answer({0, QStringLiteral("Credit")}); });
    credit->setObjectName(names::kPickupPayCredit);
    credit->setEnabled(!order.customerPhone.value_or(QString()).trimmed().isEmpty());
    row->addWidget(split, 1);
    row->addWidget(credit, 1);
    column->addLayout(row);
    layout->addWidget(methods_);

    split_ = new QWidget;
    auto *splitColumn = new QVBoxLayout(split_);
    splitColumn->setContentsMargins(0, 0, 0, 0);
    splitColumn->setSpacing(8);
    splitColumn->addWidget(styledLabel(QStringLiteral("Cash part"), AppTypography::label()));
    cash_ = new QLineEdit;
    cash_->setObjectName(names::kPickupPayCash);
    cash_->setValidator(new MoneyInputFormatter(cash_));
    cash_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    splitColumn->addWidget(cash_);
    card_ = styledLabel(QString(), AppTypography::bodyMedium());
    card_->setObjectName(names::kPickupPayCardPart);
    splitColumn->addWidget(card_);
    auto *actions = new QHBoxLayout;
    auto *back = AppButton::outlined(QStringLiteral("Back"), [this] { setSplit(false); });
    back->setObjectName(names::kPickupPayBack);
    auto *save = AppButton::primary(QStringLiteral("Save Split"), [this] {
        answer({cashPartOf(cash_->text(), amount_), QStringLiteral("Split")});
    });
    save->setObjectName(names::kPickupPaySave);
    actions->addWidget(back, 1);
    actions->addWidget(save, 2);
    splitColumn->addLayout(actions);
    layout->addWidget(split_);
    layout->addStretch(1);
    connect(cash_, &QLineEdit::textChanged, this, [this] {
        card_->setText(QStringLiteral("Card part: ") + money_(amount_ - cashPartOf(cash_->text(), amount_)));
    });
    card_->setText(QStringLiteral("Card part: ") + money_(amount_));
    setSplit(false);
}

void PickupPaySheet::setSplit(bool split) {
    methods_->setVisible(!split);
    split_->setVisible(split);
    if (split) cash_->setFocus();
}

void PickupPaySheet::answer(PaymentChoice choice) {
    if (Route *route = Route::of(this)) route->close(QVariantList{choice.cash, choice.method});
}

QCoro::Task<std::optional<PaymentChoice>> showPickupPaySheet(QWidget *from, WaiterOrder order, double amount,
                                                             bool upiEnabled) {
    if (!from) co_return std::nullopt;
    auto *sheet = new PickupPaySheet(order, amount, upiEnabled, &priceText);
    BottomSheet *route = openBottomSheet(from, sheet, SheetOptions{0.6, true});
    const QVariant answer = co_await route->result();
    const QVariantList parts = answer.toList();
    if (parts.size() != 2) co_return std::nullopt;
    co_return PaymentChoice{parts[0].toDouble(), parts[1].toString()};
}

}  // namespace features::delivery
