/*
 * Builds the sheet for adding or editing one money account and stores the result. The constructor
 * turns the account into a form, fills the fields and ends in showKind, which also runs on each
 * change of kind. The save button calls save, which checks the input, gathers the fields into an
 * AccountForm, has savedAccount build the record, hands it to the repository and closes the route.
 * type_ holds the chosen kind between these steps, and existing_ decides between an edit and a new
 * account.
 */
#include "features/bank/account_editor_sheet.h"

#include "core/region/current/current_region.h"
#include "core/state/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/ids.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/chips.h"
#include "core/widgets/field_bounds.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/route.h"
#include "core/widgets/text_style.h"
#include "features/accounts/accounts_repository.h"
#include "features/bank/account_editor_model.h"
#include "features/bank/object_names.h"
#include "features/settings/settings_notifier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace features::bank {

namespace {

// Both lists run in parallel with the chips: index 1 is the stored kind bank, its label Bank and
// the second chip. A new kind needs an entry in each list, at the same place.
const QStringList kKinds = {QStringLiteral("cash"), QStringLiteral("bank"), QStringLiteral("partner")};
const QStringList kKindLabels = {QStringLiteral("Cash"), QStringLiteral("Bank"), QStringLiteral("Partner")};

QLabel *help(const QString &text) {
    return wrappedLabel(text, AppTypography::bodySmall(), QStringLiteral("secondary"));
}

}  // namespace

AccountEditorSheet::AccountEditorSheet(state::ProviderContainer &container, std::optional<MoneyAccount> existing,
                                       std::optional<double> derived, QWidget *parent)
    : QWidget(parent),
      container_(container),
      existing_(std::move(existing)),
      kinds_(new ChipRow),
      name_(new AppTextField(QStringLiteral("Account name"))),
      bank_(new AppTextField(QStringLiteral("Bank name"), QStringLiteral("e.g. State Bank"))),
      last4_(new AppTextField(QStringLiteral("Account last 4 digits"), QStringLiteral("7598"))),
      balance_(new AppTextField(QStringLiteral("Balance today"), QStringLiteral("0.00"))) {
    setObjectName(names::accountEditor);
    // Reads existing_, since the `existing` parameter has been moved from by now.
    const AccountForm form = accountFormFor(existing_, derived);
    // A kind outside the list becomes bank, which also guarantees that the chip index looked up
    // below is found and not -1.
    type_ = kKinds.contains(form.type) ? form.type : QStringLiteral("bank");

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    QLabel *title = styledLabel(existing_ ? QStringLiteral("EDIT ACCOUNT") : QStringLiteral("NEW ACCOUNT"),
                                AppTypography::headingSmall());
    title->setObjectName(names::accountEditorTitle);
    header->addWidget(title, 1);
    auto *close = new QToolButton;
    close->setObjectName(names::accountEditorClose);
    close->setIcon(Icon::icon(Icon::close, AppColors::textSecondary(), 22));
    close->setIconSize(QSize(22, 22));
    close->setToolTip(QStringLiteral("Close"));
    close->setMinimumSize(44, 44);
    connect(close, &QToolButton::clicked, this, [this] {
        if (Route *route = Route::of(this)) route->close();
    });
    header->addWidget(close);
    column->addLayout(header);

    for (int i = 0; i < kKinds.size(); ++i)
        kinds_->addChip(kKindLabels[i])->setObjectName(names::accountEditorKind(kKinds[i]));
    kinds_->setSelectedIndex(int(kKinds.indexOf(type_)));
    // Connected after the first selection, so that selection does not reach this handler; the
    // showKind at the end of the constructor covers the start. An index without a kind falls back
    // to cash.
    connect(kinds_, &ChipRow::selected, this, [this](int index) {
        type_ = kKinds.value(index, QStringLiteral("cash"));
        showKind();
    });
    column->addWidget(kinds_);

    name_->setObjectName(names::accountEditorName);
    name_->setText(form.name);
    name_->setValidator(&accountNameError);
    column->addWidget(name_);
    bank_->setObjectName(names::accountEditorBank);
    bank_->setText(form.bankName);
    column->addWidget(bank_);
    last4_->setObjectName(names::accountEditorLast4);
    last4_->setText(form.last4);
    last4_->setInputFilter(new DigitsOnlyValidator(4));
    last4_->setKeyboardType(Qt::ImhDigitsOnly);
    column->addWidget(last4_);
    balance_->setObjectName(names::accountEditorBalance);
    balance_->setInputFilter(new MoneyInputFormatter);
    // The limit follows the region in the settings as read while the sheet is built.
    widgets::limitToAmount(balance_, region::of(*container_.read(::settingsProvider)));
    balance_->setText(form.balance);
    balance_->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    column->addWidget(balance_);
    column->addWidget(
        help(QStringLiteral("What this account holds RIGHT NOW. Everything the app records from here on is "
                            "added to it — so after checking your bank statement, type the real figure "
                            "again to re-anchor.")));
    column->addWidget(
        help(QStringLiteral("Record first, re-anchor last. A collection or expense entered AFTER you type "
                            "this figure is added on top of it, and the money you already counted gets "
                            "counted twice.")));
    auto *save = AppButton::primary(existing_ ? QStringLiteral("SAVE") : QStringLiteral("ADD ACCOUNT"),
                                    [this] { this->save(); });
    save->setObjectName(names::accountEditorSave);
    save->setFillWidth();
    // The sheet is taller than a cash account's few fields: the spare room goes above the button,
    // not between each label and its field.
    column->addStretch(1);
    column->addWidget(save);
    showKind();
}

// Hiding a field leaves its text in place, so going from Bank to Cash and back loses nothing
// typed.
void AccountEditorSheet::showKind() {
    const bool cash = type_ == QLatin1String("cash");
    name_->field()->setPlaceholderText(accountNameHint(type_));
    bank_->setVisible(!cash);
    last4_->setVisible(!cash);
}

void AccountEditorSheet::save() {
    // Worked out first and kept in a variable so that both checks run even when one fails; joined
    // in one short-circuit test, the second could be skipped and its field left unchecked.
    const bool figuresGood = widgets::formInputGood(this);
    if (!name_->validate() || !figuresGood) return;
    AccountForm form;
    form.name = name_->text();
    form.bankName = bank_->text();
    form.last4 = last4_->text();
    form.balance = balance_->text();
    form.type = type_;
    // An id is generated on each save, but savedAccount uses it only for a new account. The time
    // taken here becomes the anchor, so only later records count on top of the typed balance.
    const MoneyAccount account = savedAccount(form, existing_, DateTime::now(), ids::newUuid());
    container_.read(accounts::accountsRepositoryProvider).saveAccount(account);
    if (Route *route = Route::of(this)) route->close();
}

// `existing` is taken by value, so the coroutine holds its own copy and can move it into the
// sheet. The task finishes once the awaited sheet call does.
QCoro::Task<> showAccountEditor(QWidget *from, state::ProviderContainer &container,
                                std::optional<MoneyAccount> existing, std::optional<double> derived) {
    auto *sheet = new AccountEditorSheet(container, std::move(existing), derived);
    co_await showBottomSheet(from, sheet, SheetOptions{.heightShare = 0.9});
}

}  // namespace features::bank
