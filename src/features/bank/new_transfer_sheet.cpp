/*
 * Builds the sheet that collects one transfer and keeps its two account dropdowns in step with the
 * live account list. A change in From refills To and then refreshes; a change in To only
 * refreshes. refresh() refills both boxes, keeps the chosen ids where they still exist, and
 * derives the balances, the drawer note and the state of CONFIRM from them. confirm() validates,
 * builds the transfer from the controls and the current shift, and passes it to the callback. Two
 * flags guard this: `filling_` silences the dropdown signals while the code itself changes them,
 * and `saving_` lets a transfer out only once.
 */
#include "features/bank/new_transfer_sheet.h"

#include "core/region/current/current_region.h"
#include "core/router/route_session.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/ids.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/field_bounds.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/picker_field.h"
#include "core/widgets/route.h"
#include "core/widgets/text_style.h"
#include "features/accounts/accounts_repository.h"
#include "features/bank/bank_providers.h"
#include "features/bank/fund_transfer_model.h"
#include "features/bank/object_names.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/settings/settings_notifier.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace features::bank {

namespace {

// The shared look of the sheet's choices: a bold label with an optional accent text at its
// right, then the box with the dropdown across its width.
QWidget *labeledDropdown(const QString &label, QComboBox *box, QLabel *accent) {
    // The row `top` has no parent while it is being filled; its widgets get `holder` as their
    // parent when addLayout() attaches it. The caller then owns only the returned holder, which
    // takes the box and the accent with it.
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->addWidget(styledLabel(label, AppTypography::label()), 1);
    if (accent) {
        accent->setProperty("tone", QStringLiteral("accent"));
        top->addWidget(accent);
    }
    column->addLayout(top);
    box->setMinimumHeight(48);
    // With this policy the width hint follows the minimum length of 6 characters and not the
    // longest entry, so a long account name cannot push the sheet wider.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(6);
    column->addWidget(box);
    return holder;
}

// Replaces the entries and selects `keep` again by its id. Entries carry the id as data because
// names may repeat. findData() gives -1 when the id is gone, which leaves the box unselected on
// its placeholder. Clearing and selecting both emit currentIndexChanged, so callers set `filling_`
// around this.
void fillAccounts(QComboBox *box, const std::vector<MoneyAccount> &accounts, const QString &keep) {
    box->clear();
    box->setPlaceholderText(QStringLiteral("Select"));
    for (const MoneyAccount &account : accounts) box->addItem(account.name, account.id);
    box->setCurrentIndex(box->findData(keep));
}

// An empty string means nothing is chosen. refresh() then finds no matching account and confirm()
// passes the empty id on to buildTransfer().
QString chosenId(const QComboBox *box) {
    return box->currentIndex() < 0 ? QString() : box->currentData().toString();
}

}  // namespace

// The controls are created without a parent in the initializer list and get one when the layouts
// take them in. From and To stay empty until the rebuild at the end.
NewTransferSheet::NewTransferSheet(state::ProviderContainer &container, Confirm onConfirm, QWidget *parent)
    : settings::WatchedWidget(container, parent),
      onConfirm_(std::move(onConfirm)),
      amount_(new AppTextField(QStringLiteral("Amount"), QStringLiteral("0.00"))),
      kind_(new DropDown),
      from_(new DropDown),
      to_(new DropDown),
      fromBalance_(new QLabel),
      toBalance_(new QLabel),
      description_(new QPlainTextEdit),
      note_(styledLabel(QString(), AppTypography::bodySmall())),
      confirm_(AppButton::primary(QStringLiteral("CONFIRM"), [this] { confirm(); })) {
    setObjectName(names::newTransfer);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->addWidget(styledLabel(QStringLiteral("NEW TRANSFER"), AppTypography::headingSmall()), 1);
    auto *close = new QToolButton;
    close->setObjectName(names::newTransferClose);
    close->setIcon(Icon::icon(Icon::close, AppColors::textSecondary(), 22));
    close->setIconSize(QSize(22, 22));
    close->setMinimumSize(44, 44);
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, [this] {
        // Without a surrounding route, the close button does nothing.
        if (Route *route = Route::of(this)) route->close();
    });
    header->addWidget(close);
    column->addLayout(header);

    auto *firstRow = new QHBoxLayout;
    firstRow->setSpacing(12);
    amount_->setObjectName(names::newTransferAmount);
    amount_->setInputFilter(new MoneyInputFormatter);
    widgets::limitToAmount(amount_, region::of(*watcher_->read(::settingsProvider)));
    amount_->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    amount_->setAutofocus(true);
    // The validator runs through amount_->validate(), which confirm() calls before it builds
    // anything.
    amount_->setValidator(&amountError);
    firstRow->addWidget(amount_, 1);
    kind_->setObjectName(names::newTransferKind);
    kind_->addItems(transferKinds());
    kind_->setCurrentIndex(0);
    firstRow->addWidget(labeledDropdown(QStringLiteral("Transfer Type"), kind_, nullptr), 1, Qt::AlignTop);
    column->addLayout(firstRow);

    from_->setObjectName(names::newTransferFrom);
    to_->setObjectName(names::newTransferTo);
    fromBalance_->setObjectName(names::newTransferFromBalance);
    toBalance_->setObjectName(names::newTransferToBalance);
    column->addWidget(labeledDropdown(QStringLiteral("From"), from_, fromBalance_));
    column->addWidget(labeledDropdown(QStringLiteral("To"), to_, toBalance_));
    // The choices in To depend on From, so a change here has to refill To before anything is
    // derived from the pair. The guard keeps a refill made by code from starting another one.
    connect(from_, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) fillTo();
    });
    // To affects no other list, so only the balances, the note and the button need working out
    // again.
    connect(to_, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) refresh();
    });

    column->addWidget(styledLabel(QStringLiteral("Description"), AppTypography::label()));
    description_->setObjectName(names::newTransferDescription);
    description_->setPlaceholderText(QStringLiteral("Enter description"));
    // Room for three lines of the current font plus 32 pixels: a line spacing of 17 gives 17 * 3 +
    // 32 = 83.
    description_->setFixedHeight(QFontMetrics(description_->font()).lineSpacing() * 3 + 32);
    column->addWidget(description_);

    note_->setObjectName(names::newTransferNote);
    note_->setWordWrap(true);
    note_->setProperty("tone", QStringLiteral("warning"));
    column->addWidget(note_);

    confirm_->setObjectName(names::newTransferConfirm);
    confirm_->setFillWidth();
    column->addWidget(confirm_);
    column->addStretch(1);
    // Has to stay last: refresh() touches the dropdowns, the balance labels, the note and the
    // button, so they must all be set up by then.
    watcher_->rebuild();
}

void NewTransferSheet::fillTo() {
    const auto &active = watcher_->read(accounts::activeAccountsProvider);
    filling_ = true;
    // chosenId(to_) is evaluated before fillAccounts() clears the box, so the old choice survives
    // the refill if the new list still offers it.
    fillAccounts(to_, toChoices(active, chosenId(from_)), chosenId(to_));
    filling_ = false;
    refresh();
}

void NewTransferSheet::refresh() {
    const auto &active = watcher_->watch(accounts::activeAccountsProvider);
    const auto &balances = watcher_->watch(accountBalancesProvider);
    // Both ids are taken before the boxes are cleared; afterwards they could no longer be read
    // from them.
    const QString fromId = chosenId(from_);
    const QString toId = chosenId(to_);
    filling_ = true;
    fillAccounts(from_, active, fromId);
    // To is built from what From holds after its own refill, not from `fromId`: if that account
    // has gone, From is now unselected and toChoices() gets an empty id.
    fillAccounts(to_, toChoices(active, chosenId(from_)), toId);
    filling_ = false;

    const MoneyAccount *from = nullptr;
    const MoneyAccount *to = nullptr;
    // Resolves the selections to accounts. A box without a selection leaves its pointer null, and
    // that gives an empty balance text and a disabled CONFIRM. The pointers refer into `active`
    // and are used only within this call.
    for (const MoneyAccount &account : active) {
        if (account.id == chosenId(from_)) from = &account;
        if (account.id == chosenId(to_)) to = &account;
    }
    const RegionConfig &region = region::of(*watcher_->read(::settingsProvider));
    auto balanceText = [&balances, &region](const MoneyAccount *account) {
        return account ? pickerBalanceText(balanceOf(balances, account->id), region) : QString();
    };
    fromBalance_->setText(balanceText(from));
    toBalance_->setText(balanceText(to));
    const QString note = drawerNote(from, to);
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
    // `saving_` is part of the condition because a balance or account update can arrive during a
    // save and would otherwise enable the button again.
    confirm_->setEnabled(from && to && !saving_);
}

// Once a transfer has been handed on, `saving_` stays set and further calls return at once. Failed
// checks leave it unset, so the user can correct the input and press again.
void NewTransferSheet::confirm() {
    if (saving_) return;
    // Evaluated before the condition so that both checks run on each press; inside the || a bad
    // amount would skip this one.
    const bool figuresGood = widgets::formInputGood(this);
    if (!amount_->validate() || !figuresGood) return;
    const auto &active = watcher_->read(accounts::activeAccountsProvider);
    const TransferInput input{chosenId(from_), chosenId(to_), amount_->text(), kind_->currentText(),
                              description_->toPlainText()};
    auto &container = watcher_->container();
    // Stays empty while the session is still loading, has failed or is not open. The transfer then
    // carries an empty session id, which recordTransfer() reports as noOpenShift if one side is
    // the drawer.
    std::optional<CashSession> shift;
    if (const auto *current = container.read(dayclose::currentCashSessionProvider).valueOrNull()) shift = *current;
    const QString byName = transferByName(shift, container.read(routeSessionProvider));
    const auto transfer =
        buildTransfer(input, active, byName, shift ? shift->sessionId : QString(), DateTime::now(), ids::newUuid());
    // No transfer could be built from the input, so the controls are brought back in line with the
    // current accounts and the sheet stays open.
    if (!transfer) {
        refresh();
        return;
    }
    // The flags come from the same account list the transfer was built from. They decide later
    // whether the shift gets a cash movement and in which direction.
    bool fromIsDrawer = false, toIsDrawer = false;
    for (const MoneyAccount &account : active) {
        if (account.id == transfer->fromAccountId) fromIsDrawer = account.isDrawer();
        if (account.id == transfer->toAccountId) toIsDrawer = account.isDrawer();
    }
    // Set before the callback runs, so a second press arriving during it finds the guard in place.
    saving_ = true;
    confirm_->setLoading(true);
    if (onConfirm_) onConfirm_(*transfer, fromIsDrawer, toIsDrawer);
}

}  // namespace features::bank
