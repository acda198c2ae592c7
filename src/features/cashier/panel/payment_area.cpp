/*
 * Draws the payment part of a bill from one PaymentAreaData and sends taps back to the order and
 * side-state notifiers. The constructor lays out fixed, mostly empty slots, and render() fills,
 * shows or hides them. Inputs that hold typed text stay alive as long as the payment method wants
 * them, while the chip rows and the buyer bar are rebuilt only when a text signature of their
 * content changes. Tap handlers can outlive the render that made them, so they read total_ and the
 * providers at tap time.
 */
#include "features/cashier/panel/payment_area.h"

#include "core/region/region_config.h"
#include "core/sound/haptics.h"
#include "core/state/provider_container.h"
#include "core/theme/icon.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/hand_tap.h"
#include "core/widgets/layout_clear.h"
#include "features/accounts/card_brand_views.h"
#include "features/cashier/billing/counter_entries.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/panel/loyalty_bar.h"
#include "features/cashier/panel/object_names.h"
#include "features/cashier/panel/panel_actions.h"
#include "features/cashier/panel/panel_style.h"
#include "features/cashier/panel/payment_inputs.h"
#include "features/cashier/panel/payment_model.h"
#include "features/settings/region_provider.h"
#include "models/restaurant_settings.h"
#include "models/settings_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace features::cashier {

using panel_style::Ink;

namespace {

// A bare container for content that comes and goes. It has no margins or spacing of its own, and
// while hidden it takes no room in the parent's layout.
QWidget *slot(QWidget *parent) {
    auto *w = new QWidget(parent);
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return w;
}

// Turns the wheel of a mouse into sideways scrolling, as the counter's chip rows do.
class WheelSideways : public QObject {
public:
    // The scroll area is also the QObject parent, so the filter is deleted with it and area_ stays
    // valid for as long as the filter is in use.
    explicit WheelSideways(QScrollArea *area) : QObject(area), area_(area) {}
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() != QEvent::Wheel) return false;
        const QPoint delta = static_cast<QWheelEvent *>(event)->angleDelta();
        QScrollBar *bar = area_->horizontalScrollBar();
        // A sideways delta wins; an ordinary wheel gives just y. The delta is subtracted: a notch
        // towards the user is y = -120, so a bar at 50 moves to 170, or to its maximum if that is
        // less, because setValue clamps.
        bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()));
        // Consumed even at either end of the row, so the scroll area does not handle the same turn
        // a second time.
        return true;
    }

private:
    QScrollArea *area_;
};

// A strip that scrolls sideways when its content does not fit.
QScrollArea *sideways(QWidget *strip, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    // setWidget takes ownership and reparents the strip, which is why both callers create it
    // without a parent.
    scroll->setWidget(strip);
    // Lets the strip grow to the viewport's width, so that the stretch at the end of its row can
    // hold the chips to the left.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setProperty("scrollsWithoutBar", true);
    // The filter sits on the viewport, not the scroll area, because that is where the wheel events
    // arrive.
    scroll->viewport()->installEventFilter(new WheelSideways(scroll));
    QScroller::grabGesture(scroll->viewport(), QScroller::TouchGesture);
    // Measured once, so the strip must be filled before this call: a strip with a height hint of
    // 44 gets 46, and chips added later would not raise it.
    scroll->setFixedHeight(strip->sizeHint().height() + 2);
    panel_style::look(scroll, "strip");
    panel_style::look(strip, "strip");
    return scroll;
}

// Picks the icon for a method's kind; panel_style::chipIcon, of the same name, is the one that
// puts it on a button.
Icon::Name chipIcon(PaymentChipView::Kind kind) {
    using Kind = PaymentChipView::Kind;
    // There is no default case, so a compiler can warn about a new kind without an icon. The
    // return after the switch covers a value outside the enum.
    switch (kind) {
        case Kind::cash:
            return Icon::payments;
        case Kind::upi:
            return Icon::smartphone;
        case Kind::card:
            return Icon::creditCard;
        case Kind::split:
            return Icon::callSplit;
        case Kind::credit:
            return Icon::wallet;
        case Kind::own:
            return Icon::sell;
    }
    return Icon::payments;
}

// Keeps an input while `wanted`, made by `make` when missing; hides its slot without one.
template <typename Input>
void dropInput(Input *&input, QWidget *slot) {
    // Deleting takes the input out of the slot's layout, and deleting null does nothing, so a
    // repeated drop is fine. The pointer is a reference to the owner's member: nulling it makes
    // keepWhile build a new input later and makes getters such as splitInput() return null.
    delete input;
    input = nullptr;
    slot->setVisible(false);
}

// `make` runs only when the input is missing, so an existing one keeps its text and switches from
// render to render. Once `wanted` turns false the input is deleted, and what was typed goes with
// it: leaving Cash for another method and coming back gives an empty cash field.
template <typename Input, typename Make>
void keepWhile(bool wanted, Input *&input, QWidget *slot, Make make) {
    if (!wanted) {
        dropInput(input, slot);
        return;
    }
    if (!input) {
        input = make();
        slot->layout()->addWidget(input);
    }
    slot->setVisible(true);
}

}  // namespace

// Widgets are added in the order they appear from top to bottom. The split, cash and tip inputs
// are not made here: their members stay null until render() finds a method that needs them. The
// loyalty bar is made once and afterwards only shown or hidden.
PaymentArea::PaymentArea(state::ProviderContainer &container, QWidget *parent) : QFrame(parent), container_(container) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    chips_ = slot(this);
    layout->addWidget(chips_);

    creditBar_ = new QPushButton(this);
    creditBar_->setObjectName(names::kCreditBar);
    creditBar_->setCursor(Qt::PointingHandCursor);
    creditBar_->setMinimumHeight(44);
    // The wallet leads, the edit mark ends the bar.
    panel_style::setIcon(creditBar_, Icon::wallet, Ink::amber);
    auto *barRow = new QHBoxLayout(creditBar_);
    barRow->setContentsMargins(0, 0, 10, 0);
    barRow->addStretch(1);
    QLabel *edit = Icon::label(Icon::edit, panel_style::colourOf(Ink::amber), 16, creditBar_);
    // The mark lies on top of the button, so clicks on it must fall through for the whole bar to
    // react.
    edit->setAttribute(Qt::WA_TransparentForMouseEvents);
    barRow->addWidget(edit);
    panel_style::look(creditBar_, "barText");
    panel_style::tintBox(creditBar_, Ink::amber);
    connect(creditBar_, &QPushButton::clicked, this, [this] { selectCredit(); });
    layout->addWidget(creditBar_);

    splitSlot_ = slot(this);
    layout->addWidget(splitSlot_);
    brands_ = slot(this);
    layout->addWidget(brands_);
    tenderedSlot_ = slot(this);
    layout->addWidget(tenderedSlot_);

    tipLoyalty_ = new QBoxLayout(QBoxLayout::TopToBottom);
    tipLoyalty_->setSpacing(8);
    tipSlot_ = slot(this);
    loyalty_ = new LoyaltyBar(container_, this);
    tipLoyalty_->addWidget(tipSlot_, 1);
    tipLoyalty_->addWidget(loyalty_, 1);
    layout->addLayout(tipLoyalty_);

    buyer_ = slot(this);
    layout->addWidget(buyer_);
}

// Called with the full state each time; parts not wanted by the new data are hidden or dropped.
// data.cart and data.settings are null by default but are used directly here, so the caller must
// set both. With no method chosen, `method` is empty and matches none of the names below.
void PaymentArea::render(const PaymentAreaData &data) {
    const CurrentOrder &cart = *data.cart;
    const QString method = cart.paymentMethod.value_or(QString());
    // Stored before the chips are handled because the split chip's handler reads it on a tap. The
    // button survives renders in which only the total changes, so a captured total would go stale.
    total_ = data.total;
    renderChips(data);

    // The bar belongs to the Credit method alone; a credit customer in the data does not show it
    // under another method.
    creditBar_->setVisible(method == QStringLiteral("Credit"));
    creditBar_->setText(data.credit ? QStringLiteral("%1 · %2").arg(data.credit->name, data.credit->phone)
                                    : QStringLiteral("Tap to add customer"));
    panel_style::setInk(creditBar_, Ink::amber, data.credit.has_value());

    // The inputs live while their method stays, so what was typed into them stays too.
    keepWhile(method == QStringLiteral("Split"), split_, splitSlot_,
              [&] { return new SplitPaymentInput(container_, cart, data.total, splitSlot_); });
    // A kept input was built with an older total, so the current cart and total are handed over on
    // each render.
    if (split_) split_->render(cart, data.total);
    renderBrands(data);
    keepWhile(method == QStringLiteral("Cash"), tendered_, tenderedSlot_,
              [&] { return new CashTenderedInput(data.total, *container_.read(regionProvider), tenderedSlot_); });
    if (tendered_) tendered_->render(data.total);
    // Any chosen method brings up the tip input, and moving from one method to another keeps it,
    // so an open tip row survives the change.
    keepWhile(cart.paymentMethod.has_value(), tip_, tipSlot_,
              [&] { return new TipInput(container_, data.total, tipSlot_); });
    if (tip_) tip_->render(cart.tipAmount, data.total);

    // The loyalty bar needs the setting switched on and an order that is not from an aggregator.
    // While hidden it is not rendered either, so it catches up when it is shown again.
    const bool loyaltyShown = loyaltyEnabled(*data.settings) && !cart.isAggregatorOrder();
    loyalty_->setVisible(loyaltyShown);
    if (loyaltyShown) loyalty_->render(cart, *data.settings, data.loyaltyCard);
    // Side by side in every form: they fold into one row instead of taking the lines' height.
    tipLoyalty_->setDirection(QBoxLayout::LeftToRight);

    renderBuyer(data);
}

// Resets the inputs regardless of the method. The next render() builds fresh ones for whatever the
// cart's method then asks for.
void PaymentArea::dropInputs() {
    dropInput(split_, splitSlot_);
    dropInput(tendered_, tenderedSlot_);
    dropInput(tip_, tipSlot_);
}

// Shows either the partner's hint or the row of method chips, never both. The flow is: build the
// signature, and if it is unchanged just re-mark the chips; otherwise empty the slot and build the
// new content.
void PaymentArea::renderChips(const PaymentAreaData &data) {
    const CurrentOrder &cart = *data.cart;
    // Whether a credit customer can be asked for depends on an entry being registered; without it
    // the Credit chip is left out below.
    const bool canAskCredit = bool(container_.read(counterEntriesProvider).askCreditCustomer);
    const std::vector<PaymentChipView> chips = paymentChips(RegionConfig::fromCountry(data.settings->country),
                                                            data.settings->customPaymentMethods, cart.paymentMethod);
    // The leading letter keeps the two modes apart. With credit available and chips labelled A and
    // B the text is "C|1|A|B|". The chosen method is deliberately absent, as a change of choice
    // needs no rebuild; anything new that alters which chips exist has to be added here.
    QString shown;
    if (data.partnerHint) {
        shown = QStringLiteral("P|%1|%2|%3").arg(data.partnerTitle, data.partnerRef).arg(data.partnerRefMissing);
    } else {
        shown = QStringLiteral("C|%1|").arg(canAskCredit);
        for (const PaymentChipView &chip : chips) shown += chip.label + QStringLiteral("|");
    }
    // The chips are made again only when the methods change; the chosen one is marked in place.
    const auto markChosen = [this, &chips] {
        // A credit chip that was left out has no entry, so value() gives null and it is skipped.
        // In the hint mode the hash is empty and nothing is marked.
        for (const PaymentChipView &chip : chips)
            if (QPushButton *button = chipButtons_.value(chip.label)) {
                panel_style::chipLook(button, chip.ink, chip.selected);
                panel_style::chipIcon(button, chipIcon(chip.kind), chip.ink, chip.selected);
            }
    };
    if (shown == chipsShown_) {
        markChosen();
        return;
    }
    chipsShown_ = shown;
    // The hash goes first so that it holds no entries for the buttons about to be cleared.
    chipButtons_.clear();
    clearLayout(chips_->layout());

    if (data.partnerHint) {
        auto *hint = new QFrame(chips_);
        hint->setObjectName(names::kPartnerHint);
        panel_style::tintBox(hint, Ink::teal);
        auto *layout = new QVBoxLayout(hint);
        layout->setContentsMargins(10, 8, 10, 8);
        auto *title = new QHBoxLayout;
        title->setSpacing(6);
        title->addWidget(Icon::label(Icon::accountBalance, panel_style::colourOf(Ink::teal), 18, hint));
        title->addWidget(panel_style::inkLabel(data.partnerTitle, Ink::teal, true, hint), 1);
        layout->addLayout(title);
        layout->addWidget(
            panel_style::inkLabel(data.partnerRef, data.partnerRefMissing ? Ink::error : Ink::secondary, false, hint));
        chips_->layout()->addWidget(hint);
        // Ends here with no method chips, so a partner's order offers no way to change the method
        // in this row.
        return;
    }
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (const PaymentChipView &chip : chips) {
        if (chip.kind == PaymentChipView::Kind::credit && !canAskCredit) continue;
        auto *button = new QPushButton(chip.label, strip);
        button->setObjectName(names::paymentChip(chip.label));
        button->setCursor(Qt::PointingHandCursor);
        panel_style::chipLook(button, chip.ink, chip.selected);
        panel_style::chipIcon(button, chipIcon(chip.kind), chip.ink, chip.selected);
        chipButtons_.insert(chip.label, button);
        row->addWidget(button);
        // Copies for the handler: `chips` is a local vector and is gone by the time of a tap.
        const PaymentChipView::Kind kind = chip.kind;
        const QString label = chip.label;
        connect(button, &QPushButton::clicked, this, [this, kind, label] {
            haptics::lightImpact();
            auto &notifier = container_.notifier(currentOrderProvider);
            switch (kind) {
                // Also a repeat: the parts go back to cash 0 and card = TOTAL.
                case PaymentChipView::Kind::split:
                    // The arguments are cash, card and credit, in that order: for a total of 80
                    // this stores 0, 80 and 0.
                    notifier.setSplitPayment(0, total_, 0);
                    break;
                case PaymentChipView::Kind::credit:
                    // Does not set the method directly, because a customer has to be chosen first.
                    selectCredit();
                    break;
                default:
                    // For the remaining kinds the chip's label itself is the stored method name,
                    // which render() compares with names such as "Cash". Changing a label
                    // therefore changes what is stored.
                    notifier.setPaymentMethod(label);
                    break;
            }
        });
    }
    row->addStretch(1);
    chips_->layout()->addWidget(sideways(strip, chips_));
}

// The schemes matter only for a card payment or the card part of a split, and with fewer than two
// accepted there is nothing to choose. A hidden row has the empty signature, so hiding it clears
// the chips once and showing it again rebuilds them.
void PaymentArea::renderBrands(const PaymentAreaData &data) {
    const QString method = data.cart->paymentMethod.value_or(QString());
    const bool shown =
        (method == QStringLiteral("Card") || method == QStringLiteral("Split")) && data.acceptedBrands.size() >= 2;
    const QString signature = shown ? data.acceptedBrands.join(QLatin1Char('|')) : QString();
    brands_->setVisible(shown);
    // The chips are made again only when the schemes change; the picked one is marked in place.
    if (signature != brandsShown_) {
        brandsShown_ = signature;
        brandChips_.clear();
        clearLayout(brands_->layout());
        if (!shown) return;
        auto *strip = new QWidget;
        strip->setObjectName(names::kCardBrands);
        auto *row = new QHBoxLayout(strip);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        for (const QString &id : data.acceptedBrands) {
            const std::optional<features::accounts::CardBrand> brand = features::accounts::cardBrandOf(id);
            // An id without a known brand gets no chip, while the others keep their order.
            if (!brand || id.isEmpty()) continue;
            auto *chip = new features::accounts::CardBrandChip(
                *brand, false,
                [this, id] {
                    haptics::lightImpact();
                    // A tap on the picked scheme clears the pick.
                    const bool picked = container_.read(orderSideProvider).cardBrand == id;
                    setOrderSide(container_.notifier(orderSideProvider), &OrderSide::cardBrand,
                                 picked ? std::optional<QString>() : std::optional<QString>(id));
                },
                strip);
            chip->setObjectName(names::cardBrandChip(id));
            row->addWidget(chip);
            brandChips_.insert(id, chip);
        }
        row->addStretch(1);
        brands_->layout()->addWidget(sideways(strip, brands_));
    }
    // Also needed right after a rebuild, as the chips are made unselected. With no pick, the empty
    // optional equals no id and all of them end up unselected.
    for (auto it = brandChips_.cbegin(); it != brandChips_.cend(); ++it)
        if (it.value()) it.value()->setSelected(data.pickedBrand == it.key());
}

// Three outcomes: a bar with the buyer's name and TRN, a link to add one, or an empty slot when
// there is no buyer and no entry to open.
void PaymentArea::renderBuyer(const PaymentAreaData &data) {
    const bool canEdit = bool(container_.read(counterEntriesProvider).openCompanyBuyer);
    // A buyer N with TRN 1 gives "N|1"; without a buyer it is "none|1" or "none|0", so the link
    // appears or goes when the entry does. None of these is empty, so the first render always
    // builds.
    const QString signature =
        data.buyer ? data.buyer->name + QLatin1Char('|') + data.buyer->trn : QStringLiteral("none|%1").arg(canEdit);
    if (signature == buyerShown_) return;
    buyerShown_ = signature;
    clearLayout(buyer_->layout());
    if (!data.buyer) {
        if (!canEdit) return;
        auto *link = new QPushButton(QStringLiteral("Company bill (TRN) — full tax invoice"), buyer_);
        panel_style::setIcon(link, Icon::business, Ink::muted);
        link->setObjectName(names::kB2bLink);
        link->setCursor(Qt::PointingHandCursor);
        panel_style::look(link, "link");
        panel_style::setInk(link, Ink::muted);
        connect(link, &QPushButton::clicked, this, [this] { editBuyer(); });
        buyer_->layout()->addWidget(link);
        return;
    }
    auto *bar = new QFrame(buyer_);
    bar->setObjectName(names::kB2bBar);
    panel_style::tintBox(bar, Ink::blue);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 0, 0, 0);
    // A tap anywhere on the bar but its close mark edits the buyer; a long name is cut.
    auto *text = new ElidedLabel(QStringLiteral("%1 · TRN %2").arg(data.buyer->name, data.buyer->trn), bar);
    panel_style::setInk(text, Ink::blue, true);
    bar->setCursor(Qt::PointingHandCursor);
    HandTap::on(bar, {.onTap = [this] { editBuyer(); }});
    row->addWidget(Icon::label(Icon::business, panel_style::colourOf(Ink::blue), 18, bar));
    auto *clear = new QPushButton(bar);
    clear->setObjectName(names::kB2bClear);
    panel_style::closeButton(clear);
    connect(clear, &QPushButton::clicked, this, [this] {
        // Only the side state is changed here; the bar itself gives way to the link at the next
        // render without a buyer.
        setOrderSide(container_.notifier(orderSideProvider), &OrderSide::b2bInfo, std::optional<B2bInfo>());
    });
    row->addWidget(text, 1);
    row->addWidget(clear);
    buyer_->layout()->addWidget(bar);
}

void PaymentArea::editBuyer() {
    // The entry is looked up at tap time and may be empty, in which case a tap on the bar does
    // nothing.
    if (const auto open = container_.read(counterEntriesProvider).openCompanyBuyer) open(this);
}

// Shared by the Credit chip and the credit bar, so a tap on the bar can change the customer while
// the method is already Credit.
void PaymentArea::selectCredit() {
    // A cancel keeps the method chosen before: "Credit" never stands without a customer.
    takeCreditCustomer(this, container_, askingCredit_, [this] {
        container_.notifier(currentOrderProvider).setPaymentMethod(QStringLiteral("Credit"));
    });
}

}  // namespace features::cashier
