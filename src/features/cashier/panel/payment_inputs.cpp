/*
 * Holds the three inputs of the payment area: the split into cash and an automatic rest, the tip,
 * and the cash received. Each takes typed or tapped amounts and is refreshed through render() with
 * the current total or amount due. Split and tip write their result to the current order's
 * notifier, while the cash input keeps its amount to itself and just shows what is short or due.
 * None of the render() calls touches the text fields, so a redraw does not disturb typing.
 */
#include "features/cashier/panel/payment_inputs.h"

#include "core/sound/haptics.h"
#include "core/state/provider_container.h"
#include "core/theme/icon.h"
#include "core/utils/number_format.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/money_input_formatter.h"
#include "features/cashier/billing/counter_entries.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/panel/object_names.h"
#include "features/cashier/panel/panel_actions.h"
#include "features/cashier/panel/panel_style.h"
#include "features/cashier/panel/payment_model.h"
#include "features/settings/region_provider.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace features::cashier {

namespace {

// An amount field: the region's currency symbol in front (unless none), hint "0", the filter.
AppTextField *moneyField(const QString &label, const QString &objectName, const RegionConfig *region, QWidget *parent) {
    auto *field = new AppTextField(label, QStringLiteral("0"), parent);
    field->setObjectName(objectName);
    field->setInputFilter(new MoneyInputFormatter);
    field->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    if (region) {
        // The symbol is a child of the inner line edit and in no layout, so it is placed by hand
        // and given the field's height to sit level with the text.
        auto *symbol =
            panel_style::inkLabel(region->currencySymbol.trimmed(), panel_style::Ink::secondary, false, field->field());
        symbol->move(10, 0);
        symbol->setFixedHeight(field->field()->sizeHint().height());
        // Keeps the typed text clear of the symbol: a symbol 12 px wide gives a left margin of 20.
        field->field()->setTextMargins(symbol->sizeHint().width() + 8, 0, 0, 0);
    }
    return field;
}

QLabel *readOnlyBox(const QString &objectName, QWidget *parent) {
    auto *box = new QLabel(parent);
    box->setObjectName(objectName);
    // Values are shown literally and not interpreted as rich text.
    box->setTextFormat(Qt::PlainText);
    panel_style::look(box, "readout");
    return box;
}

}  // namespace

// ---- split ------------------------------------------------------------------------------------

SplitPaymentInput::SplitPaymentInput(state::ProviderContainer &container, const CurrentOrder &cart, double total,
                                     QWidget *parent)
    : QFrame(parent), container_(container), total_(total) {
    // Two kinds of state meet here. The switch and the paid-by choice live in this widget, while
    // the amounts come from the cart through render(). A user's change runs apply(), which
    // computes all the parts anew and stores them together.
    setObjectName(names::kSplitInput);
    panel_style::tintBox(this, panel_style::Ink::muted);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->setSpacing(8);

    auto *switchRow = new QHBoxLayout;
    switchIcon_ = new QLabel(this);
    switchText_ = new QLabel(this);
    switchText_->setTextFormat(Qt::PlainText);
    switch_ = new QCheckBox(this);
    switch_->setObjectName(names::kSplitCreditSwitch);
    switch_->setMinimumSize(44, 44);
    switchRow->addWidget(switchIcon_);
    switchRow->addWidget(switchText_, 1);
    switchRow->addWidget(switch_);
    layout->addLayout(switchRow);

    paidRow_ = new QWidget(this);
    auto *paid = new QHBoxLayout(paidRow_);
    paid->setContentsMargins(0, 0, 0, 0);
    paidCash_ = new QPushButton(QStringLiteral("Paid by cash"), paidRow_);
    paidCash_->setObjectName(names::kSplitPaidCash);
    paidCard_ = new QPushButton(QStringLiteral("Paid by card"), paidRow_);
    paidCard_->setObjectName(names::kSplitPaidCard);
    paid->addWidget(paidCash_);
    paid->addWidget(paidCard_);
    paid->addStretch(1);
    layout->addWidget(paidRow_);

    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    cashLabel_ = new QLabel(this);
    cashLabel_->setTextFormat(Qt::PlainText);
    // Made without a label of its own because cashLabel_ above it changes its wording with the
    // switch.
    cash_ = moneyField(QString(), names::kSplitAmount, container_.read(regionProvider), this);
    left->addWidget(cashLabel_);
    left->addWidget(cash_);
    auto *right = new QVBoxLayout;
    autoLabel_ = new QLabel(this);
    autoLabel_->setObjectName(names::kSplitAutoLabel);
    autoLabel_->setTextFormat(Qt::PlainText);
    auto_ = readOnlyBox(names::kSplitAuto, this);
    right->addWidget(autoLabel_);
    right->addWidget(auto_);
    right->addStretch(1);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    layout->addLayout(columns);

    // The field starts from the stored cash part; both switches start off whatever the cart holds.
    if (cart.splitCash > 0) cash_->setText(fmt::fixed(cart.splitCash, 2));
    // Connected after the stored cash is put in the field, so that building the input does not
    // write to the cart.
    connect(cash_, &AppTextField::textChanged, this, [this] { apply(); });
    // `clicked` reports the user's clicks only. With `toggled`, the setChecked calls in
    // refreshLabels() and toggleCredit() would come back into toggleCredit().
    connect(switch_, &QCheckBox::clicked, this, [this](bool on) { toggleCredit(on); });
    connect(paidCash_, &QPushButton::clicked, this, [this] { setPaidByCard(false); });
    connect(paidCard_, &QPushButton::clicked, this, [this] { setPaidByCard(true); });
    render(cart, total);
}

// Takes over the stored parts but leaves the field alone: rewriting it with two decimals while
// someone types "12." would change the text under the cursor.
void SplitPaymentInput::render(const CurrentOrder &cart, double total) {
    total_ = total;
    splitCash_ = cart.splitCash;
    splitCredit_ = cart.splitCredit;
    refreshLabels();
}

// Brings all the wording, colours and the automatic amount in line with creditOn_ and paidByCard_.
// It writes nothing to the cart, so render() can call it freely.
void SplitPaymentInput::refreshLabels() {
    switch_->setChecked(creditOn_);
    switchIcon_->setPixmap(Icon::pixmap(
        creditOn_ ? Icon::wallet : Icon::creditCard,
        panel_style::colourOf(creditOn_ ? panel_style::Ink::amber : panel_style::Ink::blue), 18, devicePixelRatioF()));
    switchText_->setText(creditOn_ ? QStringLiteral("Balance on CREDIT — customer pays later")
                                   : QStringLiteral("Balance on card"));
    // How the first part was paid is asked only when the rest goes on credit; otherwise the field
    // is cash and the rest is card.
    paidRow_->setVisible(creditOn_);
    panel_style::chipLook(paidCash_, panel_style::Ink::green, !paidByCard_);
    panel_style::chipLook(paidCard_, panel_style::Ink::blue, paidByCard_);
    cashLabel_->setText(creditOn_ ? QStringLiteral("Paid now") : QStringLiteral("Cash"));
    autoLabel_->setText(creditOn_ ? QStringLiteral("Credit (auto)") : QStringLiteral("Card (auto)"));
    const panel_style::Ink ink = creditOn_ ? panel_style::Ink::amber : panel_style::Ink::primary;
    panel_style::setInk(autoLabel_, ink);
    panel_style::setInk(auto_, ink);
    // Worked out from the parts last handed to render(), not from the text in the field, so it
    // follows the cart.
    auto_->setText(panel_style::money(automaticPart(total_, splitCash_, splitCredit_, creditOn_)));
}

// The path by which this input changes the cart. It reads the field, the switch and the paid-by
// choice together, so those must be up to date before the call.
void SplitPaymentInput::apply() {
    const SplitParts parts = apportion(total_, readMoneyText(cash_->text()), creditOn_, paidByCard_);
    container_.notifier(currentOrderProvider).setSplitPayment(parts.cash, parts.card, parts.credit);
}

// The choice is stored first because both calls after it read it. The typed amount stays as it is
// and is only assigned to cash or card anew.
void SplitPaymentInput::setPaidByCard(bool byCard) {
    haptics::selectionClick();
    paidByCard_ = byCard;
    refreshLabels();
    apply();
}

void SplitPaymentInput::toggleCredit(bool on) {
    // Switching off needs no customer, and switching on goes straight through when the order
    // already has one.
    if (!on || container_.read(orderSideProvider).creditInfo) {
        creditOn_ = on;
        refreshLabels();
        apply();
        return;
    }
    // No credit customer yet: ask for one; the switch stays off unless one is chosen.
    switch_->setChecked(false);
    // The click had already checked the box, which is why it was unchecked above; creditOn_ is
    // still false at this point. Both change only in the callback, so after a cancel the split is
    // as it was.
    takeCreditCustomer(this, container_, asking_, [this] {
        creditOn_ = true;
        refreshLabels();
        apply();
    });
}

// ---- tip --------------------------------------------------------------------------------------

TipInput::TipInput(state::ProviderContainer &container, double total, QWidget *parent)
    : QFrame(parent), container_(container), total_(total) {
    // Two faces in one widget: a button that offers a tip, and a row with the field, the
    // percentages and a close mark. show() decides which one is visible.
    setObjectName(names::kTipInput);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    closed_ = new QPushButton(QStringLiteral("Add tip (optional)"), this);
    panel_style::setIcon(closed_, Icon::volunteerActivism, panel_style::Ink::secondary);
    closed_->setObjectName(names::kTipOpen);
    closed_->setCursor(Qt::PointingHandCursor);
    panel_style::look(closed_, "dashed");
    layout->addWidget(closed_);

    row_ = new QWidget(this);
    auto *row = new QHBoxLayout(row_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // A null region means no currency symbol, which leaves the narrow field to the digits.
    field_ = moneyField(QStringLiteral("Tip"), names::kTipField, nullptr, row_);
    field_->setFixedWidth(90);
    row->addWidget(field_);
    for (int p : {5, 10, 15}) {
        auto *chip = new QPushButton(QStringLiteral("%1%").arg(p), row_);
        chip->setObjectName(names::tipPercent(p));
        panel_style::chipLook(chip, panel_style::Ink::teal, false);
        row->addWidget(chip, 1, Qt::AlignBottom);
        connect(chip, &QPushButton::clicked, this, [this, p] {
            haptics::lightImpact();
            // Uses total_ as of the last render, so the percentage follows the bill; a tip already
            // set is not recalculated when the total changes later.
            const double tip = tipForPercent(total_, p);
            {
                // Without the blocker, setText would emit textChanged and set the tip from the
                // shortened text as well. Blocked, the computed value is stored once.
                const QSignalBlocker quiet(field_);
                field_->setText(shortAmountText(tip));
            }
            setTip(tip);
        });
    }
    auto *close = new QPushButton(row_);
    close->setObjectName(names::kTipClose);
    panel_style::closeButton(close);
    row->addWidget(close, 0, Qt::AlignBottom);
    layout->addWidget(row_);

    connect(closed_, &QPushButton::clicked, this, [this] { show(true); });
    connect(field_, &AppTextField::textChanged, this, [this](const QString &text) { setTip(readMoneyText(text)); });
    connect(close, &QPushButton::clicked, this, [this] {
        {
            // Blocked for the same reason: the tip is cleared once, by the explicit setTip(0)
            // below.
            const QSignalBlocker quiet(field_);
            field_->setText(QString());
        }
        // Both the open flag and the tip must be cleared before the row can go, since show() keeps
        // it visible for a tip above 0.
        open_ = false;
        setTip(0);
        show(false);
    });
    show(false);
}

// Passes open_ back to show(), so a redraw neither opens nor closes the row by itself but does
// react to a changed stored tip.
void TipInput::render(double tipAmount, double total) {
    total_ = total;
    storedTip_ = tipAmount;
    show(open_);
}

void TipInput::show(bool open) {
    open_ = open;
    // A stored tip keeps the row visible even when it was not opened here: with open_ false and a
    // tip of 15 the row shows, with a tip of 0 the button does.
    const bool rowShown = open_ || storedTip_ > 0;
    closed_->setVisible(!rowShown);
    row_->setVisible(rowShown);
}

void TipInput::setTip(double amount) {
    // Kept locally as well, so that show() is right at once and need not wait for the next
    // render().
    storedTip_ = amount;
    container_.notifier(currentOrderProvider).setTip(amount);
}

// ---- cash tendered ----------------------------------------------------------------------------

CashTenderedInput::CashTenderedInput(double due, const RegionConfig &region, QWidget *parent)
    : QFrame(parent), due_(due) {
    // The amount received lives in tendered_ and is not written to the cart here, so it ends with
    // this widget.
    setObjectName(names::kTenderedInput);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Two rows: what is short or due beside the label, the notes beside the field.
    auto *labels = new QHBoxLayout;
    labels->addWidget(panel_style::inkLabel(QStringLiteral("Cash received"), panel_style::Ink::green, true, this), 1);
    label_ = new QLabel(this);
    label_->setObjectName(names::kTenderedLabel);
    label_->setTextFormat(Qt::PlainText);
    amount_ = new QLabel(this);
    amount_->setObjectName(names::kTenderedAmount);
    amount_->setTextFormat(Qt::PlainText);
    amount_->setProperty("bold", true);
    labels->addWidget(label_);
    labels->addWidget(amount_);
    layout->addLayout(labels);

    auto *quick = new QHBoxLayout;
    field_ = moneyField(QString(), names::kTenderedField, &region, this);
    quick->addWidget(field_, 3);
    // The notes depend on the country and are made once; a different region needs a new widget.
    for (int note : quickCashNotes(region.country)) {
        auto *button = new QPushButton(QString::number(note), this);
        button->setObjectName(names::quickCash(note));
        button->setMinimumHeight(44);
        panel_style::chipLook(button, panel_style::Ink::green, false);
        quick->addWidget(button, 1);
        connect(button, &QPushButton::clicked, this, [this, note] {
            haptics::lightImpact();
            // Left unblocked on purpose of the flow: textChanged updates tendered_ and the labels.
            // The note replaces the amount and does not add to it, so 100 followed by 500 gives
            // 500.
            field_->setText(QString::number(note));
        });
    }
    layout->addLayout(quick);
    connect(field_, &AppTextField::textChanged, this, [this](const QString &text) {
        tendered_ = readMoneyText(text);
        refresh();
    });
    // Fills the label and the amount before anything is typed, so the widget is complete without a
    // first render().
    refresh();
}

// The received amount is kept, so a change of the bill updates what is short or due without typing
// again.
void CashTenderedInput::render(double due) {
    due_ = due;
    refresh();
}

// Runs after a change on either side, the amount due or the amount received. The wording, the
// figure and the short flag come from one tenderedView() result, so they cannot disagree; a
// shortage turns both labels to the error ink.
void CashTenderedInput::refresh() {
    const TenderedView view = tenderedView(tendered_, due_);
    const panel_style::Ink ink = view.short_ ? panel_style::Ink::error : panel_style::Ink::primary;
    label_->setText(view.label);
    panel_style::setInk(label_, ink);
    panel_style::setInk(amount_, ink);
    amount_->setText(panel_style::money(view.amount));
}

}  // namespace features::cashier
