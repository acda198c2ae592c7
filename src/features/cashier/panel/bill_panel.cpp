/*
 * Shows the current bill and keeps it in step with the order state. A watcher calls refresh(),
 * which gathers the inputs, has BillPanelModel derive view_ from them, and lets the render
 * functions bring the widgets in line with it. Taps go the other way, to the order notifier, a
 * counter flow or a panel action, so handlers leave the widgets alone and the next refresh()
 * redraws them. Widgets are reused between redraws where possible, which is why handlers read
 * view_ or the row's line at the tap. The height shared by the lines and the payment area is
 * worked out separately, after layouts and resizes.
 */
#include "features/cashier/panel/bill_panel.h"

#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/hand_tap.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "features/accounts/accounts_repository.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/order/send_in_flight.h"
#include "features/cashier/panel/discount_sheet.h"
#include "features/cashier/panel/object_names.h"
#include "features/cashier/panel/panel_actions.h"
#include "features/cashier/panel/panel_style.h"
#include "features/cashier/panel/payment_area.h"
#include "features/cashier/panel/payment_model.h"
#include "features/loyalty/loyalty_providers.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/tables/tables_providers.h"
#include "features/waiter/voice_note_player.h"
#include "models/settings_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace features::cashier {

using panel_style::Ink;

namespace {

// The tones none and accent break out to the return at the end, which also covers a value outside
// the enum. With no default label, a compiler can warn when a new tone is not handled here.
Ink inkOf(PanelTone tone) {
    switch (tone) {
        case PanelTone::orange:
            return Ink::orange;
        case PanelTone::secondary:
            return Ink::teal;
        case PanelTone::blue:
            return Ink::blue;
        case PanelTone::amber:
            return Ink::warning;
        case PanelTone::red:
            return Ink::error;
        case PanelTone::grey:
            return Ink::muted;
        case PanelTone::none:
        case PanelTone::accent:
            break;
    }
    return Ink::accent;
}

// Room for five lines at the steppers' touch height.
constexpr int kTouchHeight = 44;
// 5 * (44 + 5) = 245 pixels, the most height placeTotalsHeight() keeps back for the lines however
// many there are.
constexpr int kLinesRoom = 5 * (kTouchHeight + 5);

QPushButton *qtyButton(const QString &text, const QString &objectName, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    panel_style::look(button, "qty");
    return button;
}

// Plain text format keeps item names and notes literal: a name such as "<b>Tea</b>" shows its tags
// instead of turning bold.
QLabel *plain(const QString &text, QWidget *parent, const TextStyle &style = AppTypography::bodyMedium()) {
    QLabel *label = styledLabel(text, style, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Returns a reference, so the empty table has to be static to outlive the call.
const QHash<int64_t, Zone> &noZones() {
    static const QHash<int64_t, Zone> none;
    return none;
}

// Sets the text only when it changed (a new text lays the row out again).
void setChangedText(QLabel *label, const QString &text) {
    if (label->text() != text) label->setText(text);
}

// An empty text hides the label, and a hidden widget takes no room in its layout, so a line
// without add-ons, combo or note stays one text row high.
void setShownText(QLabel *label, const QString &text) {
    setChangedText(label, text);
    label->setVisible(!text.isEmpty());
}

}  // namespace

// One line of the active set; kept across redraws while its line key stays at its place.
class LineRowWidget : public QWidget {
    Q_OBJECT
public:
    // The index, the lock and the density are fixed here: they decide the object names, whether
    // steppers exist and the padding. update() cannot change them, so renderLines() has to build a
    // new row when one of them changes. The texts start empty and are filled by the first
    // update().
    LineRowWidget(QWidget *panel, state::ProviderContainer &container, int index, bool locked, bool compact,
                  QWidget *parent)
        : QWidget(parent), container_(container) {
        setObjectName(names::line(index));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        divider_ = dividerLine(this);
        column->addWidget(divider_);
        auto *h = new QHBoxLayout;
        const int pad = compact ? 0 : 2;
        h->setContentsMargins(0, pad, 0, pad);
        h->setSpacing(8);
        column->addLayout(h);
        dot_ = new QLabel(QStringLiteral("●"), this);
        h->addWidget(dot_, 0, Qt::AlignTop);

        auto *nameBlock = new QWidget(this);
        nameBlock->setObjectName(names::lineName(index));
        auto *v = new QVBoxLayout(nameBlock);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(1);
        name_ = plain(QString(), nameBlock);
        // An explicit minimum replaces the label's own, which would be the full width of its text.
        // Without it a long name could not be squeezed and would push the quantity and amount out
        // of a narrow panel.
        name_->setMinimumWidth(40);
        name_->setObjectName(names::lineTitle(index));
        addOns_ = plain(QString(), nameBlock, AppTypography::bodySmall());
        addOns_->setObjectName(names::lineAddOns(index));
        addOns_->setProperty("tone", QStringLiteral("secondary"));
        combo_ = plain(QString(), nameBlock, AppTypography::bodySmall());
        combo_->setProperty("tone", QStringLiteral("secondary"));
        note_ = panel_style::inkLabel(QString(), Ink::warning, false, nameBlock);
        for (QLabel *label : {name_, addOns_, combo_, note_}) v->addWidget(label);
        h->addWidget(nameBlock, 1);
        // The handler reads line_ when the tap comes, not when the row is built, so it edits the
        // line that the last update() put here.
        HandTap::on(nameBlock, {.onTap = [this, panel] { editLineNote(panel, container_, line_); }});

        qty_ = plain(QString(), this);
        // A locked row shows the bare quantity and has no stepper buttons at all.
        if (!locked) {
            auto *minus = qtyButton(QStringLiteral("−"), names::lineMinus(index), this);
            auto *plus = qtyButton(QStringLiteral("+"), names::linePlus(index), this);
            connect(minus, &QPushButton::clicked, this, [this, panel] {
                haptics::lightImpact();
                minusLine(panel, container_, line_);
            });
            connect(plus, &QPushButton::clicked, this, [this] {
                haptics::lightImpact();
                container_.notifier(currentOrderProvider).updateQuantity(line_, line_.quantity + 1);
            });
            h->addWidget(minus);
            h->addWidget(qty_);
            h->addWidget(plus);
        } else {
            h->addWidget(qty_);
        }
        qty_->setAlignment(Qt::AlignCenter);
        amount_ = plain(QString(), this, AppTypography::priceSmall());
        amount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        h->addWidget(amount_);

        // A swipe from the end edge towards the start deletes the line.
        HandTap::on(this, {.onHorizontalDragStart = [this](QPointF) { moved_ = 0; },
                           .onHorizontalDragUpdate = [this](double dx) { moved_ += dx; },
                           .onHorizontalDragEnd =
                               [this] {
                                   // The drag steps are summed from zero for each drag, and
                                   // leftward steps are negative. Steps of -50 and -40 give -90
                                   // and delete the line; a drag that goes back to -60 before it
                                   // ends does nothing, and exactly -80 is not enough either.
                                   if (canSwipe_ && moved_ < -80)
                                       container_.notifier(currentOrderProvider).deleteItem(line_);
                               }});
    }

    const QString &key() const { return key_; }

    // The natural widths of the quantity and the amount, and the widths every line gives them, so
    // the steppers and the amounts of all lines stand in columns ("AED 6.00" under "AED 42.00").
    QSize columnWidths() const {
        // Before a widget is first shown its style may not be applied yet. Polishing first makes
        // the size hints count with the final font.
        qty_->ensurePolished();
        amount_->ensurePolished();
        return {qty_->sizeHint().width(), amount_->sizeHint().width()};
    }
    // The QSize is only a carrier for two widths: width() is that of the quantity column and
    // height() that of the amount column, the same order columnWidths() returns them in.
    void setColumnWidths(QSize widths) {
        qty_->setMinimumWidth(widths.width());
        amount_->setMinimumWidth(widths.height());
    }

    // Puts new data into a row that may already be on screen. Storing line_ also redirects the
    // tap, stepper and swipe handlers, and key_ is what renderLines() compares on the next redraw
    // to decide whether the row can stay.
    void update(const LineRowView &row, bool first) {
        key_ = row.key;
        line_ = row.line;
        canSwipe_ = row.canSwipe;
        divider_->setVisible(!first);
        panel_style::setInk(dot_, row.veg ? Ink::green : Ink::error);
        // The name is cut to 220 pixels before the comparison, since the label holds the cut text;
        // comparing the full name would set a long one again on every redraw.
        const QString name = name_->fontMetrics().elidedText(row.name, Qt::ElideRight, 220);
        setChangedText(name_, name);
        setShownText(addOns_, row.addOns);
        setShownText(combo_, row.combo);
        setShownText(note_, row.note);
        setChangedText(qty_, QString::number(row.quantity));
        setChangedText(amount_, panel_style::money(row.amount));
    }

private:
    state::ProviderContainer &container_;
    QString key_;
    // The line as of the last update(); the handlers pass this copy on.
    BillItem line_;
    bool canSwipe_ = false;
    double moved_ = 0;
    QWidget *divider_;
    QLabel *dot_;
    QLabel *name_;
    QLabel *addOns_;
    QLabel *combo_;
    QLabel *note_;
    QLabel *qty_;
    QLabel *amount_;
};

// The widgets of one totals row, at the same index as its entry in view_.totalRows. The
// add-discount link fills only `row`, so a null label marks an entry without texts to update.
struct TotalRowWidgets {
    QWidget *row = nullptr;
    QLabel *label = nullptr;
    QLabel *amount = nullptr;
};

// Builds the fixed frame from top to bottom: header, set bar, voice note, lines, totals, payment
// area, buttons. Contents that depend on the order are left to refresh(). The watcher comes last
// because its callback uses nearly all the widgets made before it.
BillPanel::BillPanel(PanelHost host, state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent), host_(host), container_(container) {
    setObjectName(names::kBillPanel);
    panel_style::useStyle(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(4);

    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(Icon::label(Icon::receipt, AppColors::textPrimary(), 22, this));
    header->addWidget(plain(QStringLiteral("Bill"), this, AppTypography::headingSmall()));
    header->addStretch(1);
    chip_ = plain(QString(), this, AppTypography::label());
    chip_->setObjectName(names::kHeaderChip);
    header->addWidget(chip_);
    layout->addLayout(header);

    // Placeholders until there is a set bar or a voice note to show.
    sets_ = new QWidget(this);
    sets_->hide();
    layout->addWidget(sets_);
    voice_ = new QWidget(this);
    voice_->hide();
    layout->addWidget(voice_);

    linesScroll_ = new QScrollArea(this);
    linesScroll_->setWidgetResizable(true);
    linesScroll_->setFrameShape(QFrame::NoFrame);
    linesScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *linesBody = new QWidget;
    linesLayout_ = new QVBoxLayout(linesBody);
    linesLayout_->setContentsMargins(0, 0, 4, 0);  // the amounts end where the totals' do
    linesLayout_->setSpacing(0);
    emptyBox_ = new QWidget(linesBody);
    auto *emptyColumn = new QVBoxLayout(emptyBox_);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(Icon::label(Icon::addShoppingCart, AppColors::textMuted(), 40, emptyBox_), 0,
                           Qt::AlignHCenter);
    emptyHint_ = plain(QString(), emptyBox_);
    emptyHint_->setObjectName(names::kEmptyHint);
    emptyHint_->setAlignment(Qt::AlignCenter);
    emptyHint_->setProperty("tone", QStringLiteral("secondary"));
    emptyColumn->addWidget(emptyHint_);
    emptyColumn->addStretch(1);
    // The hint box and the closing stretch must stay the last two items of this layout:
    // renderLines() inserts rows by index in front of them and adjusts the stretch through the
    // last position.
    linesLayout_->addWidget(emptyBox_, 1);
    linesLayout_->addStretch(0);
    linesScroll_->setWidget(linesBody);
    layout->addWidget(linesScroll_, 1);

    // The totals down to TOTAL always show whole; the payment area under them takes what it
    // needs and scrolls only when a bill's payment parts would squeeze the lines below five.
    totals_ = new QWidget(this);
    totals_->setObjectName(names::kTotals);
    totalsLayout_ = new QVBoxLayout(totals_);
    totalsLayout_->setContentsMargins(0, 0, 4, 0);
    totalsLayout_->setSpacing(2);
    layout->addWidget(totals_);

    totalsScroll_ = new QScrollArea(this);
    totalsScroll_->setObjectName(names::kPaymentScroll);
    totalsScroll_->setWidgetResizable(true);
    totalsScroll_->setFrameShape(QFrame::NoFrame);
    totalsScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *totalsBody = new QWidget;
    auto *totalsColumn = new QVBoxLayout(totalsBody);
    totalsColumn->setContentsMargins(0, 0, 4, 0);
    totalsColumn->setSpacing(4);
    payment_ = new PaymentArea(container_, totalsBody);
    totalsColumn->addWidget(payment_);
    totalsColumn->addStretch(1);
    totalsScroll_->setWidget(totalsBody);
    // Controls made during a redraw show only on a later turn of the event loop: the payment
    // area's height is taken again whenever its layout changes.
    totalsBody->installEventFilter(this);
    layout->addWidget(totalsScroll_);

    actions_ = new QWidget(this);
    auto *buttons = new QVBoxLayout(actions_);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    auto make = [this](const QString &name, bool outlined) {
        auto *b = outlined ? AppButton::outlined(QString()) : AppButton::primary(QString());
        b->setObjectName(name);
        b->setFillWidth();
        b->setParent(actions_);
        return b;
    };
    preBill_ = make(names::kPreBill, true);
    split_ = make(names::kSplit, true);
    saveOnly_ = make(names::kSaveOnly, true);
    sendKot_ = make(names::kSendKot, false);
    billButton_ = make(names::kBillButton, false);
    clear_ = make(names::kClear, true);
    // Two rows whatever the bill holds: the outlined actions side by side at touch height, then
    // the two that send the order on.
    auto *row1 = new QHBoxLayout;
    row1->setSpacing(6);
    for (AppButton *b : {preBill_, split_, saveOnly_, clear_}) {
        b->setFixedHeight(kTouchHeight);
        row1->addWidget(b);
    }
    buttons->addLayout(row1);
    auto *row2 = new QHBoxLayout;
    row2->addWidget(sendKot_);
    row2->addWidget(billButton_);
    buttons->addLayout(row2);
    layout->addWidget(actions_);
    // Snack bars stand clear of the buttons and the payment chips.
    SnackBarHost::keepClear(actions_);
    SnackBarHost::keepClear(totalsScroll_);

    // The actions are set once and look up what they need at the tap: the total comes from view_
    // as it is then, and the counter flows are read again. A flow registered or removed after the
    // panel was built is therefore respected, and an unset one makes the tap do nothing.
    preBill_->setAction([this] { preBill(this, container_); });
    split_->setAction([this] { openSplitBill(this, container_, view_.totals.total); });
    saveOnly_->setAction([this] {
        if (const auto quick = watcher_->read(counterFlowsProvider).quickBill) quick(this, false);
    });
    sendKot_->setAction([this] {
        if (const auto send = watcher_->read(counterFlowsProvider).sendKot) send(this);
    });
    billButton_->setAction([this] {
        const CounterFlows flows = watcher_->read(counterFlowsProvider);
        // The quick bill setting alone picks the branch. When it is on but no quick flow is set,
        // the tap does nothing and does not fall back to printing.
        if (container_.read(settingsProvider)->quickBill) {
            if (const auto &quick = flows.quickBill) quick(this, true);
        } else if (const auto &print = flows.printBill) {
            print(this, view_.totals.total);
        }
    });
    clear_->setAction([this] { clearBill(this, container_, host_ == PanelHost::PhoneSheet); });

    // refresh() is handed over as the callback, and the rebuild() below asks for the first pass,
    // so the panel is filled before the constructor returns.
    watcher_ = new state::ProviderWatcher(
        this, [this] { refresh(); }, container_);
    watcher_->rebuild();
}

BillPanel::~BillPanel() = default;

// One full redraw. view_ and compact_ are set before the first render call because the render
// functions read them instead of taking arguments. The heights are placed last, once the payment
// area and the buttons have their new contents.
void BillPanel::refresh() {
    auto &w = *watcher_;
    const CurrentOrder &cart = w.watch(currentOrderProvider);
    const auto settings = w.watch(settingsProvider);
    const std::optional<QString> settlingId = w.watch(orderSideProvider).settlingPendingBill;
    // Stays null when nothing is being settled, and also when the id is set but no pending bill
    // carries it. In.settling and in.settlingBill are passed separately for that reason.
    const Bill *settlingBill = nullptr;
    if (settlingId) {
        for (const auto &bill : w.watch(pendingBillsProvider))
            if (bill && bill->id == *settlingId) {
                settlingBill = bill.get();
                break;
            }
    }
    // The table of the bill being settled goes before the cart's: with 7 on the bill and 3 in the
    // cart the result is 7. A bill without a table number falls back to the cart's.
    const std::optional<int64_t> table =
        settlingBill && settlingBill->tableNumber ? settlingBill->tableNumber : cart.tableNumber;
    // The zones are watched only for a table number of 1 or more. Other orders get the shared
    // empty table.
    const QHash<int64_t, Zone> &zones =
        table && *table >= 1 ? w.watch(features::waiter::tableNumberToZoneProvider) : noZones();
    const BillPanelInputs in{
        .cart = cart,
        .settings = *settings,
        .kitchenSent = w.watch(orderSideProvider).kitchenSent,
        .zones = zones,
        .kotFired = w.watch(orderSideProvider).kotFired,
        .settling = settlingId.has_value(),
        .settlingBill = settlingBill,
        .linkedKitchenOrders = !w.watch(orderSideProvider).linkedWaiterOrders.isEmpty(),
        .parcelOrderId = w.watch(orderSideProvider).parcelOrderId.has_value(),
        .voice = w.watch(orderSideProvider).parcelVoice,
        .sendInFlight = w.watch(cashierSendInFlightProvider),
    };
    view_ = BillPanelModel::derive(in);
    compact_ = isCompact();

    renderHeader();
    renderSets();
    renderVoice();
    renderLines();
    totals_->setVisible(!view_.empty);
    totalsScroll_->setVisible(!view_.empty);
    actions_->setVisible(!view_.empty);
    // With an empty view the pass ends here. The hidden totals and buttons keep their old contents
    // until the next pass that has something to show, while the payment inputs are dropped so they
    // do not carry over to the next bill.
    if (view_.empty) {
        payment_->dropInputs();
        return;
    }
    renderTotals();

    // The cart and the settings go in as bare pointers. The settings are held by a local of this
    // function, so a widget that kept the pointer beyond refresh() could not rely on it.
    PaymentAreaData data;
    data.cart = &cart;
    data.settings = settings.get();
    data.total = view_.totals.total;
    data.compact = compact_;
    data.partnerHint = view_.partnerHint;
    data.partnerTitle = view_.partnerTitle;
    data.partnerRef = view_.partnerRef;
    data.partnerRefMissing = view_.partnerRefMissing;
    data.acceptedBrands = acceptedCardBrands(w.watch(features::accounts::activeAccountsProvider));
    data.pickedBrand = w.watch(orderSideProvider).cardBrand;
    data.credit = w.watch(orderSideProvider).creditInfo;
    data.buyer = w.watch(orderSideProvider).b2bInfo;
    // The loyalty card is looked up only when the cart has a loyalty phone and the settings have
    // loyalty on; otherwise the field keeps its default.
    if (cart.loyaltyPhone && loyaltyEnabled(*settings))
        data.loyaltyCard = w.watch(features::loyalty::loyaltyCardForKeyProvider(*cart.loyaltyPhone));
    payment_->render(data);
    renderButtons();
    placeTotalsHeight();
}

void BillPanel::renderHeader() {
    setChangedText(chip_, view_.header.text);
    panel_style::pillLook(chip_, inkOf(view_.header.tone));
}

void BillPanel::renderSets() {
    // The bar is made once; a chip is made or dropped only when a set is added or removed, and
    // the rest is set in place, so a tapped chip or stepper stays under the finger.
    sets_->setVisible(view_.showSetBar);
    if (!view_.showSetBar) return;
    // setQty_ doubles as the mark that the bar exists. An order that never needs the set bar never
    // builds it.
    if (!setQty_) buildSetBar();
    // Chips go from the back, so the remaining ones keep the index their handlers captured. If the
    // first of three sets is removed, the third chip is dropped and the other two take over the
    // texts of the sets that are left.
    while (setChips_.size() > view_.sets.size()) {
        QPushButton *gone = setChips_.back();
        setChips_.pop_back();
        dropWidget(gone);
    }
    // Handlers are set again only for a new chip or when the long press is switched on or off,
    // because that flag decides which handlers a chip gets. The old value has to be compared
    // before the next statement overwrites it.
    const bool longPressChanged = setsLongPress_ != view_.longPressRemovesSet;
    setsLongPress_ = view_.longPressRemovesSet;
    for (std::size_t i = 0; i < view_.sets.size(); ++i) {
        const bool made = i >= setChips_.size();
        QPushButton *chip = made ? setChip(i) : setChips_[i];
        if (made || longPressChanged) {
            const int64_t index = static_cast<int64_t>(i);
            HandTap::Handlers handlers;
            handlers.onTap = [this, index] { container_.notifier(currentOrderProvider).setActiveSet(index); };
            if (view_.longPressRemovesSet)
                handlers.onLongPress = [this, index] { confirmRemoveSet(this, container_, index); };
            HandTap::on(chip, std::move(handlers));
        }
        const SetChipView &set = view_.sets[i];
        const QString text = set.badge.isEmpty() ? set.label : set.label + QStringLiteral("  ") + set.badge;
        if (chip->text() != text) chip->setText(text);
        panel_style::chipLook(chip, Ink::orange, set.active);
    }
    setQtyMinus_->setVisible(view_.showSetQty);
    setQty_->setVisible(view_.showSetQty);
    setQtyPlus_->setVisible(view_.showSetQty);
    setChangedText(setQty_, view_.setQtyText);
}

// The chips fill the first places of the bar, so inserting at `index` keeps them in order and in
// front of the "+" button. The layout must already exist, which renderSets() ensures by calling
// buildSetBar() first, and it asks only for the index just after the last chip.
QPushButton *BillPanel::setChip(std::size_t index) {
    auto *chip = new QPushButton(sets_);
    chip->setObjectName(names::setChip(static_cast<int>(index)));
    static_cast<QHBoxLayout *>(sets_->layout())->insertWidget(static_cast<int>(index), chip);
    setChips_.push_back(chip);
    return chip;
}

// Lays out "+", a stretch and the multiplier stepper. The stretch pushes the stepper to the far
// end, and setChip() later inserts the chips before the "+".
void BillPanel::buildSetBar() {
    auto *row = new QHBoxLayout(sets_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *add = qtyButton(QStringLiteral("+"), names::kAddSet, sets_);
    connect(add, &QPushButton::clicked, this, [this] { container_.notifier(currentOrderProvider).addParcelSet(); });
    row->addWidget(add);
    row->addStretch(1);
    setQtyMinus_ = qtyButton(QStringLiteral("−"), names::kSetQtyMinus, sets_);
    setQty_ = plain(QString(), sets_, AppTypography::label());
    setQty_->setObjectName(names::kSetQty);
    setQtyPlus_ = qtyButton(QStringLiteral("+"), names::kSetQtyPlus, sets_);
    // The multiplier is read at the tap: the notifier keeps it within 1..99.
    auto step = [this](int64_t by) {
        const CurrentOrder &cart = container_.read(currentOrderProvider);
        container_.notifier(currentOrderProvider).setParcelQtyForSet(cart.activeSetIndex, cart.activeSet().parcelQty + by);
    };
    connect(setQtyMinus_, &QPushButton::clicked, this, [step] { step(-1); });
    connect(setQtyPlus_, &QPushButton::clicked, this, [step] { step(1); });
    row->addWidget(setQtyMinus_);
    row->addWidget(setQty_);
    row->addWidget(setQtyPlus_);
}

void BillPanel::renderVoice() {
    // A single string stands for the note shown: its url followed by the duration, or by -1 when
    // that is unknown. While it is unchanged the player is left alone, so a redraw does not
    // interrupt it. Without a note the string is empty, which on the first pass leaves the
    // placeholder in place.
    const QString shown =
        view_.voice ? view_.voice->url + QString::number(view_.voice->durationMs.value_or(-1)) : QString();
    if (shown == voiceShown_) return;
    voiceShown_ = shown;
    auto *box = new QFrame(this);
    box->setVisible(view_.voice.has_value());
    if (view_.voice) {
        box->setObjectName(names::kVoiceNote);
        panel_style::tintBox(box, Ink::blue);
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(10, 6, 10, 6);
        layout->addWidget(new features::waiter::VoiceNotePlayer(view_.voice->url, view_.voice->durationMs, false,
                                                                QStringLiteral("customer voice"), box),
                          0, Qt::AlignLeft);
        layout->addWidget(plain(QStringLiteral("Listen, then add the items the customer asked for."), box,
                                AppTypography::bodySmall()));
    }
    // replaceWidget() hands back the old layout item, which the caller owns and must delete. The
    // old widget itself is not deleted by that: it is hidden at once, so it does not linger over
    // the new box, and destroyed later from the event loop.
    delete layout()->replaceWidget(voice_, box);
    voice_->deleteLater();
    voice_->hide();
    voice_ = box;
}

void BillPanel::renderLines() {
    setChangedText(emptyHint_, view_.emptyHint);
    emptyBox_->setVisible(!view_.emptyHint.isEmpty());
    // Rows are kept while their line key stays at its place; a lock or a new density rebuilds them.
    if (view_.locked != rowsLocked_ || compact_ != rowsCompact_) {
        for (LineRowWidget *row : rows_) delete row;
        rows_.clear();
        rowsLocked_ = view_.locked;
        rowsCompact_ = compact_;
    }
    std::size_t keep = 0;
    while (keep < rows_.size() && keep < view_.lines.size() && rows_[keep]->key() == view_.lines[keep].key) ++keep;
    // Only the matching front part survives. With rows a, b, c and new lines a, c, row a stays
    // while b and c are deleted and c is built anew at index 1, because a row's object names
    // contain its index.
    for (std::size_t i = keep; i < rows_.size(); ++i) delete rows_[i];
    rows_.resize(keep);
    QWidget *body = linesScroll_->widget();
    for (std::size_t i = 0; i < view_.lines.size(); ++i) {
        if (i >= rows_.size()) {
            auto *row = new LineRowWidget(this, container_, static_cast<int>(i), view_.locked, compact_, body);
            // Before the hint and the closing stretch.
            linesLayout_->insertWidget(static_cast<int>(i), row);
            rows_.push_back(row);
        }
        rows_[i]->update(view_.lines[i], i == 0);
    }
    // expandedTo() takes the larger value of each component on its own, so this finds the widest
    // quantity and the widest amount even when they are on different lines. The amount column
    // starts at 70 pixels; with amounts of 55 and 62 it stays at 70, and with one of 84 all rows
    // get 84.
    QSize widest(0, 70);
    for (LineRowWidget *row : rows_) widest = widest.expandedTo(row->columnWidths());
    for (LineRowWidget *row : rows_) row->setColumnWidths(widest);
    // With lines present the closing stretch takes the spare height and keeps the rows at the top.
    // With none it gets 0, which leaves the height to the hint box so that its icon and text sit
    // in the middle.
    linesLayout_->setStretch(linesLayout_->count() - 1, view_.lines.empty() ? 0 : 1);
}

// Works in two steps: the row widgets are rebuilt only when the sequence of row kinds changes,
// then the texts are set on every call. A changed price therefore costs two label updates, while
// adding a discount row rebuilds the whole block.
void BillPanel::renderTotals() {
    std::vector<TotalKind> kinds;
    kinds.reserve(view_.totalRows.size());
    for (const TotalRowView &row : view_.totalRows) kinds.push_back(row.kind);
    if (kinds != totalKinds_) {
        clearLayout(totalsLayout_);
        totalRows_.clear();
        totalKinds_ = kinds;
        QWidget *body = totals_;
        // Set once the subtotal row has been built. A discount link that comes after it in the
        // list goes into that row; one that comes before it, or has no subtotal, gets a line of
        // its own.
        QHBoxLayout *subtotalLine = nullptr;
        for (const TotalRowView &row : view_.totalRows) {
            if (row.kind == TotalKind::total) totalsLayout_->addWidget(dividerLine(body));
            TotalRowWidgets widgets;
            if (row.kind == TotalKind::addDiscount) {
                auto *link = new QPushButton(row.label, body);
                panel_style::setIcon(link, Icon::localOffer, Ink::accent);
                link->setObjectName(names::kAddDiscount);
                link->setCursor(Qt::PointingHandCursor);
                panel_style::look(link, "link");
                panel_style::setInk(link, Ink::accent);
                connect(link, &QPushButton::clicked, this,
                        [this] { openDiscountSheet(this, container_, view_.subtotal); });
                // Beside the subtotal's label rather than a line of its own.
                if (subtotalLine)
                    subtotalLine->insertWidget(1, link);
                else
                    totalsLayout_->addWidget(link);
                widgets.row = link;
                totalRows_.push_back(widgets);
                // The entry has been recorded before skipping ahead, which keeps totalRows_
                // parallel to view_.totalRows.
                continue;
            }
            auto *rowWidget = new QWidget(body);
            rowWidget->setObjectName(names::totalRow(QString::number(static_cast<int>(row.kind))));
            auto *h = new QHBoxLayout(rowWidget);
            h->setContentsMargins(0, 0, 0, 0);
            const bool total = row.kind == TotalKind::total;
            widgets.row = rowWidget;
            widgets.label =
                plain(QString(), rowWidget, total ? AppTypography::headingSmall() : AppTypography::bodyMedium());
            widgets.amount =
                plain(QString(), rowWidget, total ? AppTypography::priceMedium() : AppTypography::priceSmall());
            widgets.amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            widgets.amount->setObjectName(rowWidget->objectName() + QStringLiteral(".amount"));
            if (total) panel_style::setInk(widgets.label, Ink::accent);
            // The subtotal label takes only its natural width, so that the discount link can stand
            // right beside it; the stretch added next pushes the amount to the end. In other rows
            // the label itself takes the spare width.
            h->addWidget(widgets.label, row.kind == TotalKind::subtotal ? 0 : 1);
            if (row.kind == TotalKind::subtotal) {
                h->addStretch(1);
                subtotalLine = h;
            }
            h->addWidget(widgets.amount);
            if (row.kind == TotalKind::discount) {
                // This renames the row only. The amount label was named earlier and keeps the name
                // made from the kind's number.
                rowWidget->setObjectName(names::kDiscountRow);
                panel_style::setInk(widgets.label, Ink::green);
                panel_style::setInk(widgets.amount, Ink::green);
                // The row outlives redraws with the same kinds, so whether a tap opens the sheet
                // is asked of view_ at the tap.
                HandTap::on(rowWidget, {.onTap = [this] {
                                if (view_.discountOpensSheet) openDiscountSheet(this, container_, view_.subtotal);
                            }});
                auto *close = new QPushButton(rowWidget);
                close->setObjectName(names::kDiscountClose);
                panel_style::closeButton(close);
                connect(close, &QPushButton::clicked, this,
                        [this] { container_.notifier(currentOrderProvider).cancelLoyaltyReward(); });
                h->addWidget(close);
            }
            totalsLayout_->addWidget(rowWidget);
            totalRows_.push_back(widgets);
        }
    }
    for (std::size_t i = 0; i < totalRows_.size(); ++i) {
        const TotalRowView &row = view_.totalRows[i];
        const TotalRowWidgets &widgets = totalRows_[i];
        if (!widgets.label) continue;
        // A discount label can be long, so it is cut to 200 pixels; the other labels are shown
        // whole.
        const QString label = row.kind == TotalKind::discount
                                  ? widgets.label->fontMetrics().elidedText(row.label, Qt::ElideRight, 200)
                                  : row.label;
        setChangedText(widgets.label, label);
        setChangedText(widgets.amount, row.amountText);
    }
}

void BillPanel::renderButtons() {
    const CounterFlows &flows = watcher_->watch(counterFlowsProvider);
    // The wording of the label decides which flow the button depends on: a text starting with
    // "QUICK" needs the quick bill flow, any other the print flow. Changing that word in the model
    // would change when the button is hidden.
    const bool quick = view_.billButton.label.startsWith(QStringLiteral("QUICK"));
    const struct {
        AppButton *button;
        const ActionView &view;
        bool hidden;
    } buttons[] = {{preBill_, view_.preBill, false},
                   {split_, view_.split, !watcher_->watch(counterEntriesProvider).openSplitBill},
                   {saveOnly_, view_.saveOnly, !flows.quickBill},
                   {sendKot_, view_.sendKot, !flows.sendKot},
                   {billButton_, view_.billButton, quick ? !flows.quickBill : !flows.printBill},
                   {clear_, view_.clear, false}};
    // actionsShown_ is matched to the buttons by position, so its entries follow the order of the
    // array above.
    actionsShown_.resize(std::size(buttons));
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        AppButton *button = buttons[i].button;
        ActionView action = buttons[i].view;
        // The change is made on a copy; view_ keeps what the model derived. A missing flow can
        // only hide a button, never show one the model left out.
        if (buttons[i].hidden) action.shown = false;
        button->setVisible(action.shown);
        // A hidden button keeps its last recorded state, so when it returns unchanged nothing has
        // to be set again. Visibility is set before this test because the record does not cover
        // it.
        if (!action.shown || action == actionsShown_[i]) continue;
        actionsShown_[i] = action;
        button->setLabel(action.label);
        button->setLoading(action.spinner);
        button->setEnabled(action.enabled);
        // A button disabled for a reason other than "all sent" takes the theme's grey.
        if (action.tint == PanelTone::grey || (!action.enabled && action.tint != PanelTone::orange)) {
            // The theme greys a filled button; an outlined one is greyed here.
            button->setColor(button->isOutlined() ? std::optional<QColor>(AppColors::textMuted()) : std::nullopt);
        } else {
            // Enabled buttons come here, and so does a disabled one with the orange tint. A filled
            // disabled button then also gets a style sheet, since the theme's grey would otherwise
            // cover the colour.
            const QColor colour = panel_style::colourOf(inkOf(action.tint));
            button->setColor(colour);
            if (!action.enabled && !button->isOutlined())
                button->setStyleSheet(
                    QStringLiteral("AppButton { background: %1; color: %2; }")
                        .arg(cssColor(colour), cssColor(AppColors::background())));
        }
    }
}

// Splits the height that the lines and the payment area hold together. Moving height from one to
// the other leaves their sum unchanged, so repeated calls settle on the same result and the layout
// requests they cause die out.
void BillPanel::placeTotalsHeight() {
    // The payment area takes what it needs, leaving the lines room for five (or for all of
    // fewer); only a bill with more payment parts than that room scrolls them.
    const int others = height() - linesScroll_->height() - totalsScroll_->height();
    // Two short lines that need 90 pixels reserve just 90; ten lines that need 450 reserve 245 and
    // scroll.
    const int lines = std::min(linesScroll_->widget()->sizeHint().height(), kLinesRoom);
    // If the two areas hold 450 pixels together and the lines reserve 245, the payment area may
    // have 205: contents of 180 get 180, contents of 260 get 205 and scroll. In a very low panel
    // the limit does not go below 90, and the lines give up room instead.
    const int most = std::max(height() - others - lines, 90);
    if (QWidget *body = totalsScroll_->widget())
        totalsScroll_->setFixedHeight(std::min(body->sizeHint().height(), most));
}

bool BillPanel::event(QEvent *event) {
    const bool handled = QWidget::event(event);
    // The heights below are those of the layout just done (a redraw runs before it).
    if (event->type() == QEvent::LayoutRequest) placeTotalsHeight();
    return handled;
}

// The height is only measured here; the event still goes on to the payment area's body, whose
// layout needs it.
bool BillPanel::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::LayoutRequest && watched == totalsScroll_->widget()) placeTotalsHeight();
    return QWidget::eventFilter(watched, event);
}

// A resize that crosses the compact limit needs a full redraw, as the rows have their density
// built in. refresh() stores the new value in compact_, so further resizes on the same side only
// place the heights.
void BillPanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeTotalsHeight();
    if (isCompact() != compact_) refresh();
}

}  // namespace features::cashier

#include "bill_panel.moc"
