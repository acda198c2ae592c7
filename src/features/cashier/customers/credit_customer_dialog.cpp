#include "features/cashier/customers/credit_customer_dialog.h"

#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/price_text.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/cashier/customers/customer_dialog_parts.h"
#include "features/cashier/customers/customer_providers.h"
#include "features/cashier/customers/object_names.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace features::cashier {

namespace names = customer_names;

CreditCustomerDialog::CreditCustomerDialog(const std::optional<CreditInfo> &initial,
                                           state::ProviderContainer &container, QWidget *parent)
    : DialogRoute(QString(), true, parent),
      watcher_(new state::ProviderWatcher(
          this, [] {}, container)) {
    setObjectName(names::creditDialog);
    setMaxWidth(440);
    titleLabel()->hide();
    body()->addWidget(customerDialogHeader(Icon::wallet, QStringLiteral("Credit — Customer Details"),
                                           QStringLiteral("Bill goes on this customer's credit account")));
    phone_ = mobileField(names::creditPhone);
    returningLine_ = returningLine(QStringLiteral("Returning customer — name filled"), names::creditReturning);

    balanceBox_ = new QFrame;
    balanceBox_->setObjectName(names::creditBalance);
    auto *balanceRow = new QHBoxLayout(balanceBox_);
    balanceRow->setContentsMargins(12, 10, 12, 10);
    balanceWords_ = styledLabel(QString(), AppTypography::bodyMedium());
    balanceAmount_ = styledLabel(QString(), AppTypography::priceSmall());
    balanceIcon_ = Icon::label(Icon::wallet, AppColors::warning(), 20, balanceBox_);
    balanceRow->addWidget(balanceIcon_);
    balanceRow->addWidget(balanceWords_, 1);
    balanceRow->addWidget(balanceAmount_);
    balanceBox_->hide();

    name_ = nameField(QStringLiteral("Customer name *"), names::creditName);
    body()->addWidget(phone_);
    body()->addWidget(returningLine_);
    body()->addWidget(balanceBox_);
    body()->addWidget(name_);

    auto *cancel = AppButton::outlined(QStringLiteral("CANCEL"), [this] {
        haptics::selectionClick();
        close();
    });
    cancel->setObjectName(names::creditCancel);
    save_ = AppButton::primary(QStringLiteral("ADD TO CREDIT"), [this] { save(); });
    save_->setObjectName(names::creditSave);
    body()->addSpacing(4);
    body()->addLayout(cancelConfirmRow(cancel, save_));

    if (initial) {
        phone_->setText(initial->phone);
        name_->setText(initial->name);
    }
    connect(phone_, &AppTextField::textChanged, this, [this] { phoneChanged(); });
    connect(name_, &AppTextField::textChanged, this, [this] { refresh(); });
    connect(phone_->field(), &QLineEdit::returnPressed, name_->field(), qOverload<>(&QWidget::setFocus));
    connect(name_->field(), &QLineEdit::returnPressed, this, [this] { save(); });
    refresh();
    QTimer::singleShot(0, phone_->field(), qOverload<>(&QWidget::setFocus));
}

CreditCustomerDialog *CreditCustomerDialog::open(QWidget *from, state::ProviderContainer &container,
                                                 const std::optional<CreditInfo> &initial) {
    auto *dialog = new CreditCustomerDialog(initial, container);
    OverlayHost::of(from)->push(dialog);
    return dialog;
}

std::optional<CreditInfo> CreditCustomerDialog::resultOf(const QVariant &answer) {
    if (!answer.isValid()) return std::nullopt;
    const QVariantMap map = answer.toMap();
    return CreditInfo{map.value(QStringLiteral("name")).toString(), map.value(QStringLiteral("phone")).toString()};
}

bool CreditCustomerDialog::canSave() const {
    return creditCanSave(phone_->text(), name_->text());
}

void CreditCustomerDialog::refresh() {
    setConfirmAllowed(save_, canSave());
}

void CreditCustomerDialog::save() {
    if (!canSave()) return;
    haptics::selectionClick();
    close(QVariantMap{{QStringLiteral("name"), name_->text().trimmed()},
                      {QStringLiteral("phone"), phone_->text().trimmed()}});
}

void CreditCustomerDialog::phoneChanged() {
    refresh();
    if (const auto key = lookup_.changedTo(phone_->text())) lookUp(*key);
}

void CreditCustomerDialog::showBalance(double balance) {
    balance_ = balance;
    const BalanceBox box = balanceBox(balance);
    balanceBox_->setVisible(box.shown);
    if (!box.shown) return;
    const QColor colour = box.owes ? AppColors::warning() : AppColors::neonGreen();
    QColor tint = colour;
    tint.setAlpha(28);
    balanceBox_->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }"
                                              "QLabel { color: %3; font-weight: 600; }")
                                   .arg(names::creditBalance, tint.name(QColor::HexArgb), colour.name()));
    balanceIcon_->setStyleSheet(
        QStringLiteral("QLabel { %1 color: %2; background: transparent; }").arg(Icon::css(20), colour.name()));
    balanceWords_->setText(box.words);
    balanceAmount_->setText(PriceText::format(box.amount));
}

void CreditCustomerDialog::lookUp(QString key) {
    const CustomerLookups lookups = watcher_->read(customerLookupsProvider);
    if (lookups.balanceFor) {
        const double balance = lookups.balanceFor(key);
        if (balance != balance_) showBalance(balance);
    }
    if (!lookups.getByPhone) return;
    widgets::start(this, QStringLiteral("cashier"), [this, key, lookups]() -> QCoro::Task<> {
        auto asking = lookups.getByPhone(key);
        const std::optional<SavedCustomer> saved = co_await widgets::bound(this, std::move(asking));
        if (!saved || !lookupStillApplies(key, phone_->text())) co_return;
        const CustomerFill fill = creditFill(*saved, name_->text());
        if (fill.name) name_->setText(*fill.name);
        if (fill.returning) {
            returning_ = true;
            returningLine_->show();
        }
        refresh();
    });
}

QCoro::Task<std::optional<CreditInfo>> showCreditCustomerDialog(QWidget *from, state::ProviderContainer &container,
                                                                std::optional<CreditInfo> initial) {
    CreditCustomerDialog *dialog = CreditCustomerDialog::open(from, container, initial);
    const QVariant answer = co_await dialog->result();
    co_return CreditCustomerDialog::resultOf(answer);
}

}  // namespace features::cashier
