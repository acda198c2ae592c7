/*
 * Builds the credit form and turns it into a name and a phone. A changed number comes in from the
 * base class through lookUp(), which shows the balance at once and fills the name later, when the
 * saved customer has been found. Saving closes the dialog with a map, and resultOf() turns that
 * map back into a CreditInfo for the waiting caller. The constructor has a fixed order: fields,
 * buttons, initial texts, then the signals.
 */
#include "features/cashier/customers/credit_customer_dialog.h"

#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/price_text.h"
#include "core/widgets/text_style.h"
#include "features/cashier/customers/customer_dialog_parts.h"
#include "features/cashier/customers/customer_providers.h"
#include "features/cashier/customers/object_names.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace features::cashier {

namespace names = customer_names;

CreditCustomerDialog::CreditCustomerDialog(const std::optional<CreditInfo> &initial,
                                           state::ProviderContainer &container, QWidget *parent)
    : CustomerDetailsDialog(container, parent) {
    setObjectName(names::creditDialog);
    setMaxWidth(440);
    body()->addWidget(customerDialogHeader(Icon::wallet, QStringLiteral("Credit — Customer Details"),
                                           QStringLiteral("Bill goes on this customer's credit account")));
    phone_ = mobileField(names::creditPhone);
    returningLine_ = returningLine(QStringLiteral("Returning customer — name filled"), names::creditReturning);

    balanceBox_ = new QFrame;
    // showBalance() selects the frame by this same name in its style sheet, so the two must stay
    // equal.
    balanceBox_->setObjectName(names::creditBalance);
    auto *balanceRow = new QHBoxLayout(balanceBox_);
    balanceRow->setContentsMargins(12, 10, 12, 10);
    balanceWords_ = styledLabel(QString(), AppTypography::bodyMedium());
    balanceAmount_ = styledLabel(QString(), AppTypography::priceSmall());
    balanceIcon_ = Icon::label(Icon::wallet, AppColors::warning(), 20, balanceBox_);
    balanceRow->addWidget(balanceIcon_);
    balanceRow->addWidget(balanceWords_, 1);
    balanceRow->addWidget(balanceAmount_);
    // Hidden explicitly, because a child that is not would appear together with the dialog.
    balanceBox_->hide();

    name_ = nameField(QStringLiteral("Customer name *"), names::creditName);
    body()->addWidget(phone_);
    body()->addWidget(returningLine_);
    body()->addWidget(balanceBox_);
    body()->addWidget(name_);

    addButtons(names::creditCancel, QStringLiteral("ADD TO CREDIT"), names::creditSave);

    // Set before followPhone() connects the mobile field, so a number that was already known
    // starts no look-up.
    if (initial) {
        phone_->setText(initial->phone);
        name_->setText(initial->name);
    }
    connect(name_, &AppTextField::textChanged, this, [this] { refresh(); });
    connect(name_->field(), &QLineEdit::returnPressed, this, [this] { save(); });
    // Comes last: it needs both fields and the button from addButtons(), and it calls the virtual
    // canSave(), which reaches this class's version only once the base constructor is done.
    followPhone();
}

std::optional<CreditInfo> CreditCustomerDialog::resultOf(const QVariant &answer) {
    // Closing without a map means cancelled. The keys read below must match those written in
    // save().
    if (!answer.isValid()) return std::nullopt;
    const QVariantMap map = answer.toMap();
    return CreditInfo{map.value(QStringLiteral("name")).toString(), map.value(QStringLiteral("phone")).toString()};
}

bool CreditCustomerDialog::canSave() const {
    return creditCanSave(phone_->text(), name_->text());
}

void CreditCustomerDialog::save() {
    // The dimmed button can still be pressed and Enter in the name field comes here too, so the
    // rule is checked again.
    if (!canSave()) return;
    haptics::selectionClick();
    close(QVariantMap{{QStringLiteral("name"), name_->text().trimmed()},
                      {QStringLiteral("phone"), phone_->text().trimmed()}});
}

void CreditCustomerDialog::showBalance(double balance) {
    // Kept even when the box stays hidden, since lookUp() compares the next balance with it. For
    // example 450 shows "Already owes" with 450 in amber, -120 shows 120 in green, and 0.004 hides
    // the box.
    balance_ = balance;
    const BalanceBox box = balanceBox(balance);
    balanceBox_->setVisible(box.shown);
    if (!box.shown) return;
    const QColor colour = box.owes ? AppColors::warning() : AppColors::neonGreen();
    QColor tint = colour;
    // 28 of 255 is about 11 % opacity. HexArgb below carries this alpha into the style sheet; a
    // plain name() would drop it.
    tint.setAlpha(28);
    // A QLabel is a QFrame as well, so without the object name every label inside would get the
    // border too.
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
    // The balance function may be unset; the name is then still looked up.
    if (lookups.balanceFor) {
        const double balance = lookups.balanceFor(key);
        if (balance != balance_) showBalance(balance);
    }
    fillFromSaved(std::move(key), [this](const SavedCustomer &saved) {
        // Runs when the answer arrives and reads the name field at that moment, so a name typed
        // while waiting is kept.
        const CustomerFill fill = creditFill(saved, name_->text());
        if (fill.name) name_->setText(*fill.name);
        return fill.returning;
    });
}

QCoro::Task<std::optional<CreditInfo>> showCreditCustomerDialog(QWidget *from, state::ProviderContainer &container,
                                                                std::optional<CreditInfo> initial) {
    return askCustomerDetails<CreditCustomerDialog>(from, container, std::move(initial));
}

}  // namespace features::cashier
