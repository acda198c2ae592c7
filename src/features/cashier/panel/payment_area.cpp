#include "features/cashier/panel/payment_area.h"

#include "core/region/region_config.h"
#include "core/sound/haptics.h"
#include "core/state/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/widgets/widget_task.h"
#include "features/accounts/card_brand_views.h"
#include "features/cashier/cashier_providers.h"
#include "features/cashier/counter_entries.h"
#include "features/cashier/panel/loyalty_bar.h"
#include "features/cashier/panel/object_names.h"
#include "features/cashier/panel/panel_style.h"
#include "features/cashier/panel/payment_inputs.h"
#include "features/cashier/panel/payment_model.h"
#include "models/restaurant_settings.h"
#include "models/settings_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace features::cashier {

namespace {

QWidget *slot(QWidget *parent) {
    auto *w = new QWidget(parent);
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return w;
}

// A strip that scrolls sideways when its content does not fit.
QScrollArea *sideways(QWidget *strip, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setWidget(strip);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(strip->sizeHint().height() + 2);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    strip->setStyleSheet(QStringLiteral("background:transparent;"));
    return scroll;
}

QString chipIcon(PaymentChipView::Kind kind) {
    using Kind = PaymentChipView::Kind;
    switch (kind) {
        case Kind::cash:
            return QStringLiteral("💵 ");
        case Kind::upi:
            return QStringLiteral("📱 ");
        case Kind::card:
            return QStringLiteral("💳 ");
        case Kind::split:
            return QStringLiteral("➗ ");
        case Kind::credit:
            return QStringLiteral("👛 ");
        case Kind::own:
            return QStringLiteral("💠 ");
    }
    return {};
}

}  // namespace

PaymentArea::PaymentArea(state::ProviderContainer &container, QWidget *parent) : QFrame(parent), container_(container) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    chips_ = slot(this);
    layout->addWidget(chips_);

    creditBar_ = new QPushButton(this);
    creditBar_->setObjectName(names::kCreditBar);
    creditBar_->setCursor(Qt::PointingHandCursor);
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

void PaymentArea::render(const PaymentAreaData &data) {
    const CurrentOrder &cart = *data.cart;
    const QString method = cart.paymentMethod.value_or(QString());
    renderChips(data);

    creditBar_->setVisible(method == QStringLiteral("Credit"));
    creditBar_->setText(data.credit ? QStringLiteral("👛  %1 · %2   ✎").arg(data.credit->name, data.credit->phone)
                                    : QStringLiteral("👛  Tap to add customer   ✎"));
    creditBar_->setStyleSheet(QStringLiteral("QPushButton{text-align:left;background:rgba(180,83,9,0.10);"
                                             "border:1px solid rgba(180,83,9,0.45);border-radius:10px;"
                                             "padding:8px 10px;color:%1;font-weight:%2;}")
                                  .arg(cssColor(panel_style::amber()))
                                  .arg(data.credit ? 700 : 400));

    // Split input: kept while "Split" stays the method, so its typed amount and switches live on.
    if (method == QStringLiteral("Split")) {
        if (!split_) {
            split_ = new SplitPaymentInput(container_, cart, data.total, splitSlot_);
            splitSlot_->layout()->addWidget(split_);
        } else {
            split_->render(cart, data.total);
        }
    } else if (split_) {
        delete split_;
        split_ = nullptr;
    }

    splitSlot_->setVisible(split_ != nullptr);
    renderBrands(data);

    if (method == QStringLiteral("Cash")) {
        if (!tendered_) {
            tendered_ = new CashTenderedInput(data.total, tenderedSlot_);
            tenderedSlot_->layout()->addWidget(tendered_);
        } else {
            tendered_->render(data.total);
        }
    } else if (tendered_) {
        delete tendered_;
        tendered_ = nullptr;
    }

    tenderedSlot_->setVisible(tendered_ != nullptr);

    if (cart.paymentMethod) {
        if (!tip_) {
            tip_ = new TipInput(container_, data.total, tipSlot_);
            tipSlot_->layout()->addWidget(tip_);
        }
        tip_->render(cart.tipAmount, data.total);
    } else if (tip_) {
        delete tip_;
        tip_ = nullptr;
    }
    tipSlot_->setVisible(tip_ != nullptr);

    const bool loyaltyShown = loyaltyEnabled(*data.settings) && !cart.isAggregatorOrder();
    loyalty_->setVisible(loyaltyShown);
    if (loyaltyShown) loyalty_->render(cart, *data.settings, data.loyaltyCard);
    tipLoyalty_->setDirection(data.compact ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);

    renderBuyer(data);
}

void PaymentArea::renderChips(const PaymentAreaData &data) {
    panel_style::clearLayout(chips_->layout());
    if (data.partnerHint) {
        auto *hint = new QFrame(chips_);
        hint->setObjectName(names::kPartnerHint);
        panel_style::tintBox(hint, panel_style::teal());
        auto *layout = new QVBoxLayout(hint);
        layout->setContentsMargins(10, 8, 10, 8);
        layout->addWidget(
            panel_style::colouredLabel(QStringLiteral("🏦  ") + data.partnerTitle, panel_style::teal(), true, hint));
        layout->addWidget(panel_style::colouredLabel(
            data.partnerRef, data.partnerRefMissing ? AppColors::error() : AppColors::textSecondary(), false, hint));
        chips_->layout()->addWidget(hint);
        return;
    }
    const CurrentOrder &cart = *data.cart;
    const RegionConfig &region = RegionConfig::fromCountry(data.settings->country);
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const bool canAskCredit = counterEntries().askCreditCustomer || counterEntries().openCreditCustomer;
    for (const PaymentChipView &chip : paymentChips(region, data.settings->customPaymentMethods, cart.paymentMethod)) {
        if (chip.kind == PaymentChipView::Kind::credit && !canAskCredit) continue;
        auto *button = new QPushButton(chipIcon(chip.kind) + chip.label, strip);
        button->setObjectName(names::paymentChip(chip.label));
        button->setCursor(Qt::PointingHandCursor);
        panel_style::chipLook(button, chip.colour, chip.selected);
        row->addWidget(button);
        const double total = data.total;
        const PaymentChipView::Kind kind = chip.kind;
        const QString label = chip.label;
        connect(button, &QPushButton::clicked, this, [this, kind, label, total] {
            haptics::lightImpact();
            auto &notifier = container_.notifier(currentOrderProvider);
            switch (kind) {
                case PaymentChipView::Kind::split:
                    notifier.setSplitPayment(0, total, 0);
                    break;
                case PaymentChipView::Kind::credit:
                    selectCredit();
                    break;
                default:
                    notifier.setPaymentMethod(label);
                    break;
            }
        });
    }
    row->addStretch(1);
    chips_->layout()->addWidget(sideways(strip, chips_));
}

void PaymentArea::renderBrands(const PaymentAreaData &data) {
    panel_style::clearLayout(brands_->layout());
    const QString method = data.cart->paymentMethod.value_or(QString());
    const bool shown =
        (method == QStringLiteral("Card") || method == QStringLiteral("Split")) && data.acceptedBrands.size() >= 2;
    brands_->setVisible(shown);
    if (!shown) return;
    auto *strip = new QWidget;
    strip->setObjectName(names::kCardBrands);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (const QString &id : data.acceptedBrands) {
        const std::optional<features::accounts::CardBrand> brand = features::accounts::cardBrandOf(id);
        if (!brand || id.isEmpty()) continue;
        const bool selected = data.pickedBrand == id;
        auto *chip = new features::accounts::CardBrandChip(
            *brand, selected,
            [this, id, selected] {
                haptics::lightImpact();
                container_.notifier(cashierCardBrandProvider)
                    .setState(selected ? std::optional<QString>() : std::optional<QString>(id));
            },
            strip);
        chip->setObjectName(names::cardBrandChip(id));
        row->addWidget(chip);
    }
    row->addStretch(1);
    brands_->layout()->addWidget(sideways(strip, brands_));
}

void PaymentArea::renderBuyer(const PaymentAreaData &data) {
    panel_style::clearLayout(buyer_->layout());
    const bool canEdit = bool(counterEntries().openCompanyBuyer);
    if (!data.buyer) {
        if (!canEdit) return;
        auto *link = new QPushButton(QStringLiteral("🏢  Company bill (TRN) — full tax invoice"), buyer_);
        link->setObjectName(names::kB2bLink);
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setStyleSheet(QStringLiteral("QPushButton{text-align:left;color:%1;border:none;padding:2px 0;}")
                                .arg(cssColor(AppColors::textMuted())));
        connect(link, &QPushButton::clicked, this, [this] { editBuyer(); });
        buyer_->layout()->addWidget(link);
        return;
    }
    auto *bar = new QFrame(buyer_);
    bar->setObjectName(names::kB2bBar);
    panel_style::tintBox(bar, panel_style::blue());
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 6, 6, 6);
    auto *text = new QPushButton(QStringLiteral("🏢  %1 · TRN %2").arg(data.buyer->name, data.buyer->trn), bar);
    text->setFlat(true);
    text->setStyleSheet(QStringLiteral("QPushButton{text-align:left;font-weight:700;color:%1;border:none;}")
                            .arg(cssColor(panel_style::blue())));
    connect(text, &QPushButton::clicked, this, [this] { editBuyer(); });
    auto *clear = new QPushButton(QStringLiteral("✕"), bar);
    clear->setObjectName(names::kB2bClear);
    clear->setFlat(true);
    clear->setFixedWidth(28);
    connect(clear, &QPushButton::clicked, this,
            [this] { container_.notifier(cashierB2bInfoProvider).setState(std::optional<B2bInfo>()); });
    row->addWidget(text, 1);
    row->addWidget(clear);
    buyer_->layout()->addWidget(bar);
}

void PaymentArea::editBuyer() {
    if (const auto &open = counterEntries().openCompanyBuyer) open(this);
}

void PaymentArea::selectCredit() {
    const auto &ask = counterEntries().askCreditCustomer;
    if (!ask) {
        if (const auto &open = counterEntries().openCreditCustomer) open(this);
        return;
    }
    if (askingCredit_) return;
    askingCredit_ = true;
    widgets::start(this, QStringLiteral("Cashier"), [this, ask]() -> QCoro::Task<> {
        auto asking = ask(this, container_.read(cashierCreditInfoProvider));
        const std::optional<CreditInfo> customer = co_await widgets::bound(this, std::move(asking));
        askingCredit_ = false;
        // A cancel keeps the method chosen before: "Credit" never stands without a customer.
        if (!customer) co_return;
        container_.notifier(cashierCreditInfoProvider).setState(*customer);
        container_.notifier(currentOrderProvider).setPaymentMethod(QStringLiteral("Credit"));
    });
}

}  // namespace features::cashier
