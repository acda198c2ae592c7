#include "features/cashier/panel/bill_panel.h"

#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/hand_tap.h"
#include "core/widgets/text_style.h"
#include "features/accounts/accounts_repository.h"
#include "features/cashier/cashier_providers.h"
#include "features/cashier/panel/discount_sheet.h"
#include "features/cashier/panel/object_names.h"
#include "features/cashier/panel/panel_actions.h"
#include "features/cashier/panel/panel_style.h"
#include "features/cashier/panel/payment_area.h"
#include "features/cashier/panel/payment_model.h"
#include "features/cashier/send_in_flight.h"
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

namespace {

QColor toneColour(PanelTone tone) {
    switch (tone) {
        case PanelTone::orange:
            return panel_style::orange();
        case PanelTone::blue:
            return panel_style::blue();
        case PanelTone::amber:
            return AppColors::warning();
        case PanelTone::red:
            return AppColors::error();
        case PanelTone::grey:
            return AppColors::textMuted();
        case PanelTone::none:
        case PanelTone::accent:
            break;
    }
    return AppColors::neonGreen();
}

// Puts `next` where `current` stands in its parent's layout and deletes `current`.
QWidget *swapIn(QWidget *current, QWidget *next) {
    auto *layout = current->parentWidget()->layout();
    delete layout->replaceWidget(current, next);
    current->deleteLater();
    current->hide();
    return next;
}

QPushButton *iconButton(const QString &text, const QString &objectName, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(28, 28);
    button->setStyleSheet(QStringLiteral("QPushButton{border:1px solid %1;border-radius:14px;font-weight:700;"
                                         "background:%2;}")
                              .arg(cssColor(AppColors::surfaceBorder()), cssColor(AppColors::background())));
    return button;
}

QLabel *plain(const QString &text, QWidget *parent, const TextStyle &style = AppTypography::bodyMedium()) {
    QLabel *label = styledLabel(text, style, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

const QHash<int64_t, Zone> &noZones() {
    static const QHash<int64_t, Zone> none;
    return none;
}

}  // namespace

BillPanel::BillPanel(PanelHost host, QWidget *parent) : BillPanel(host, state::ProviderContainer::instance(), parent) {}

BillPanel::BillPanel(PanelHost host, state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent), host_(host), container_(container) {
    setObjectName(names::kBillPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->addWidget(plain(QStringLiteral("🧾  Bill"), this, AppTypography::headingSmall()));
    header->addStretch(1);
    chip_ = plain(QString(), this, AppTypography::label());
    chip_->setObjectName(names::kHeaderChip);
    header->addWidget(chip_);
    layout->addLayout(header);

    sets_ = new QWidget(this);
    layout->addWidget(sets_);
    voice_ = new QWidget(this);
    layout->addWidget(voice_);

    linesScroll_ = new QScrollArea(this);
    linesScroll_->setWidgetResizable(true);
    linesScroll_->setFrameShape(QFrame::NoFrame);
    linesScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(linesScroll_, 1);

    totalsScroll_ = new QScrollArea(this);
    totalsScroll_->setObjectName(names::kTotals);
    totalsScroll_->setWidgetResizable(true);
    totalsScroll_->setFrameShape(QFrame::NoFrame);
    totalsScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *totalsBody = new QWidget;
    auto *totalsLayout = new QVBoxLayout(totalsBody);
    totalsLayout->setContentsMargins(0, 0, 4, 0);
    totalsLayout->setSpacing(4);
    totalsRows_ = new QWidget(totalsBody);
    totalsLayout->addWidget(totalsRows_);
    payment_ = new PaymentArea(container_, totalsBody);
    totalsLayout->addWidget(payment_);
    totalsLayout->addStretch(1);
    totalsScroll_->setWidget(totalsBody);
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
    auto *row1 = new QHBoxLayout;
    row1->addWidget(preBill_);
    row1->addWidget(split_);
    buttons->addLayout(row1);
    buttons->addWidget(saveOnly_);
    auto *row2 = new QHBoxLayout;
    row2->addWidget(sendKot_);
    row2->addWidget(billButton_);
    buttons->addLayout(row2);
    buttons->addWidget(clear_);
    layout->addWidget(actions_);

    preBill_->setAction([this] { preBill(this, container_); });
    split_->setAction([this] { openSplitBill(this, container_, view_.totals.total); });
    saveOnly_->setAction([this] {
        if (const auto &quick = counterFlows().quickBill) quick(this, false);
    });
    sendKot_->setAction([this] {
        if (const auto &send = counterFlows().sendKot) send(this);
    });
    billButton_->setAction([this] {
        if (container_.read(settingsProvider)->quickBill) {
            if (const auto &quick = counterFlows().quickBill) quick(this, true);
        } else if (const auto &print = counterFlows().printBill) {
            print(this, view_.totals.total);
        }
    });
    clear_->setAction([this] { clearBill(this, container_, host_ == PanelHost::PhoneSheet); });

    watcher_ = new state::ProviderWatcher(
        this, [this] { refresh(); }, container_);
    watcher_->rebuild();
}

void BillPanel::refresh() {
    auto &w = *watcher_;
    const CurrentOrder &cart = w.watch(currentOrderProvider);
    const auto settings = w.watch(settingsProvider);
    const std::optional<QString> settlingId = w.watch(cashierSettlingPendingBillProvider);
    const Bill *settlingBill = nullptr;
    if (settlingId) {
        for (const auto &bill : w.watch(pendingBillsProvider))
            if (bill && bill->id == *settlingId) {
                settlingBill = bill.get();
                break;
            }
    }
    const std::optional<int64_t> table =
        settlingBill && settlingBill->tableNumber ? settlingBill->tableNumber : cart.tableNumber;
    const QHash<int64_t, Zone> &zones =
        table && *table >= 1 ? w.watch(features::waiter::tableNumberToZoneProvider) : noZones();
    const BillPanelInputs in{
        .cart = cart,
        .settings = *settings,
        .kitchenSent = w.watch(cashierKitchenSentProvider),
        .zones = zones,
        .kotFired = w.watch(cashierKotFiredProvider),
        .settling = settlingId.has_value(),
        .settlingBill = settlingBill,
        .linkedKitchenOrders = !w.watch(cashierLinkedWaiterOrdersProvider).isEmpty(),
        .parcelOrderId = w.watch(cashierParcelOrderIdProvider).has_value(),
        .voice = w.watch(cashierParcelVoiceProvider),
        .sendInFlight = w.watch(cashierSendInFlightProvider),
    };
    view_ = BillPanelModel::derive(in);
    compact_ = isCompact();

    renderHeader();
    renderSets();
    renderVoice();
    renderLines();
    totalsScroll_->setVisible(!view_.empty);
    actions_->setVisible(!view_.empty);
    if (view_.empty) return;
    renderTotals();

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
    data.pickedBrand = w.watch(cashierCardBrandProvider);
    data.credit = w.watch(cashierCreditInfoProvider);
    data.buyer = w.watch(cashierB2bInfoProvider);
    if (cart.loyaltyPhone && loyaltyEnabled(*settings))
        data.loyaltyCard = w.watch(features::loyalty::loyaltyCardForKeyProvider(*cart.loyaltyPhone));
    payment_->render(data);
    renderButtons();
    placeTotalsHeight();
}

void BillPanel::renderHeader() {
    chip_->setText(view_.header.text);
    const QColor colour = toneColour(view_.header.tone);
    chip_->setStyleSheet(
        QStringLiteral("QLabel{color:%1;background:%2;border-radius:10px;padding:3px 10px;font-weight:700;}")
            .arg(cssColor(colour), panel_style::rgba(colour, 0.14)));
}

void BillPanel::renderSets() {
    auto *bar = new QWidget(this);
    bar->setVisible(view_.showSetBar);
    if (view_.showSetBar) {
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        for (std::size_t i = 0; i < view_.sets.size(); ++i) {
            const SetChipView &set = view_.sets[i];
            const QString text = set.badge.isEmpty() ? set.label : set.label + QStringLiteral("  ") + set.badge;
            auto *chip = new QPushButton(text, bar);
            chip->setObjectName(names::setChip(static_cast<int>(i)));
            panel_style::chipLook(chip, panel_style::orange(), set.active);
            const int64_t index = static_cast<int64_t>(i);
            HandTap::on(chip,
                        {.onTap = [this, index] { container_.notifier(currentOrderProvider).setActiveSet(index); },
                         .onLongPress = view_.longPressRemovesSet ? std::function<void()>([this, index] {
                             confirmRemoveSet(this, container_, index);
                         })
                                                                  : std::function<void()>()});
            row->addWidget(chip);
        }
        auto *add = iconButton(QStringLiteral("+"), names::kAddSet, bar);
        connect(add, &QPushButton::clicked, this, [this] { container_.notifier(currentOrderProvider).addParcelSet(); });
        row->addWidget(add);
        row->addStretch(1);
        if (view_.showSetQty) {
            const int64_t index = view_.activeSetIndex;
            const int64_t qty = view_.activeSetQty;
            auto *minus = iconButton(QStringLiteral("−"), names::kSetQtyMinus, bar);
            auto *label = plain(view_.setQtyText, bar, AppTypography::label());
            label->setObjectName(names::kSetQty);
            auto *plus = iconButton(QStringLiteral("+"), names::kSetQtyPlus, bar);
            connect(minus, &QPushButton::clicked, this, [this, index, qty] {
                container_.notifier(currentOrderProvider).setParcelQtyForSet(index, qty - 1);
            });
            connect(plus, &QPushButton::clicked, this, [this, index, qty] {
                container_.notifier(currentOrderProvider).setParcelQtyForSet(index, qty + 1);
            });
            row->addWidget(minus);
            row->addWidget(label);
            row->addWidget(plus);
        }
    }
    sets_ = swapIn(sets_, bar);
}

void BillPanel::renderVoice() {
    auto *box = new QFrame(this);
    box->setVisible(view_.voice.has_value());
    if (view_.voice) {
        box->setObjectName(names::kVoiceNote);
        panel_style::tintBox(box, panel_style::blue(), 0.08);
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(10, 6, 10, 6);
        layout->addWidget(new features::waiter::VoiceNotePlayer(view_.voice->url, view_.voice->durationMs, false,
                                                                QStringLiteral("customer voice"), box),
                          0, Qt::AlignLeft);
        layout->addWidget(plain(QStringLiteral("Listen, then add the items the customer asked for."), box,
                                AppTypography::bodySmall()));
    }
    voice_ = swapIn(voice_, box);
}

void BillPanel::renderLines() {
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (!view_.emptyHint.isEmpty()) {
        layout->addStretch(1);
        auto *hint = plain(QStringLiteral("🛒\n") + view_.emptyHint, body, AppTypography::bodyMedium());
        hint->setObjectName(names::kEmptyHint);
        hint->setAlignment(Qt::AlignCenter);
        hint->setProperty("tone", QStringLiteral("secondary"));
        layout->addWidget(hint);
        layout->addStretch(1);
    }
    const int pad = compact_ ? 4 : 8;
    for (std::size_t i = 0; i < view_.lines.size(); ++i) {
        const LineRowView &row = view_.lines[i];
        const int n = static_cast<int>(i);
        if (i > 0) layout->addWidget(dividerLine(body));
        auto *rowWidget = new QWidget(body);
        rowWidget->setObjectName(names::line(n));
        auto *h = new QHBoxLayout(rowWidget);
        h->setContentsMargins(0, pad, 0, pad);
        h->setSpacing(8);
        auto *dot = new QLabel(QStringLiteral("●"), rowWidget);
        dot->setStyleSheet(QStringLiteral("color:%1;").arg(cssColor(row.veg ? AppColors::veg() : AppColors::error())));
        h->addWidget(dot, 0, Qt::AlignTop);

        auto *nameBlock = new QWidget(rowWidget);
        nameBlock->setObjectName(names::lineName(n));
        auto *v = new QVBoxLayout(nameBlock);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(1);
        auto *name = plain(row.name, nameBlock);
        name->setMinimumWidth(40);
        name->setText(name->fontMetrics().elidedText(row.name, Qt::ElideRight, 220));
        v->addWidget(name);
        for (const QString &extra : {row.addOns, row.combo}) {
            if (extra.isEmpty()) continue;
            auto *label = plain(extra, nameBlock, AppTypography::bodySmall());
            label->setProperty("tone", QStringLiteral("secondary"));
            v->addWidget(label);
        }
        if (!row.note.isEmpty())
            v->addWidget(panel_style::colouredLabel(row.note, AppColors::warning(), false, nameBlock));
        h->addWidget(nameBlock, 1);
        const BillItem line = row.line;
        HandTap::on(nameBlock, {.onTap = [this, line] { editLineNote(this, container_, line); }});

        if (view_.locked) {
            h->addWidget(plain(QString::number(row.quantity), rowWidget));
        } else {
            auto *minus = iconButton(QStringLiteral("−"), names::lineMinus(n), rowWidget);
            auto *plus = iconButton(QStringLiteral("+"), names::linePlus(n), rowWidget);
            connect(minus, &QPushButton::clicked, this, [this, line] {
                haptics::lightImpact();
                minusLine(this, container_, line);
            });
            connect(plus, &QPushButton::clicked, this, [this, line] {
                haptics::lightImpact();
                container_.notifier(currentOrderProvider).updateQuantity(line, line.quantity + 1);
            });
            h->addWidget(minus);
            h->addWidget(plain(QString::number(row.quantity), rowWidget));
            h->addWidget(plus);
        }
        auto *amount = plain(panel_style::money(row.amount), rowWidget, AppTypography::priceSmall());
        amount->setMinimumWidth(70);
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        h->addWidget(amount);

        if (row.canSwipe) {
            // A swipe from the end edge towards the start deletes the line.
            auto moved = std::make_shared<double>(0);
            HandTap::on(rowWidget, {.onHorizontalDragStart = [moved](QPointF) { *moved = 0; },
                                    .onHorizontalDragUpdate = [moved](double dx) { *moved += dx; },
                                    .onHorizontalDragEnd =
                                        [this, moved, line] {
                                            if (*moved < -80)
                                                container_.notifier(currentOrderProvider).deleteItem(line);
                                        }});
        }
        layout->addWidget(rowWidget);
    }
    if (view_.emptyHint.isEmpty()) layout->addStretch(1);
    linesScroll_->setWidget(body);
    lines_ = body;
}

void BillPanel::renderTotals() {
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(compact_ ? 2 : 4);
    for (const TotalRowView &row : view_.totalRows) {
        if (row.kind == TotalKind::total) layout->addWidget(dividerLine(body));
        if (row.kind == TotalKind::addDiscount) {
            auto *link = new QPushButton(QStringLiteral("🏷  ") + row.label, body);
            link->setObjectName(names::kAddDiscount);
            link->setFlat(true);
            link->setCursor(Qt::PointingHandCursor);
            link->setStyleSheet(QStringLiteral("QPushButton{text-align:left;color:%1;border:none;padding:2px 0;}")
                                    .arg(cssColor(AppColors::neonGreen())));
            const double subtotal = view_.subtotal;
            connect(link, &QPushButton::clicked, this,
                    [this, subtotal] { openDiscountSheet(this, container_, subtotal); });
            layout->addWidget(link);
            continue;
        }
        auto *rowWidget = new QWidget(body);
        auto *h = new QHBoxLayout(rowWidget);
        h->setContentsMargins(0, 0, 0, 0);
        const bool total = row.kind == TotalKind::total;
        const TextStyle &style = total ? AppTypography::headingSmall() : AppTypography::bodyMedium();
        QLabel *label = plain(row.label, rowWidget, style);
        QLabel *amount =
            plain(row.amountText, rowWidget, total ? AppTypography::priceMedium() : AppTypography::priceSmall());
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (total) label->setStyleSheet(QStringLiteral("color:%1;").arg(cssColor(AppColors::neonGreen())));
        if (row.kind == TotalKind::discount) {
            rowWidget->setObjectName(names::kDiscountRow);
            label->setText(label->fontMetrics().elidedText(row.label, Qt::ElideRight, 200));
            label->setStyleSheet(QStringLiteral("color:%1;").arg(cssColor(panel_style::green())));
            amount->setStyleSheet(QStringLiteral("color:%1;").arg(cssColor(panel_style::green())));
            const double subtotal = view_.subtotal;
            if (view_.discountOpensSheet)
                HandTap::on(rowWidget, {.onTap = [this, subtotal] { openDiscountSheet(this, container_, subtotal); }});
            h->addWidget(label, 1);
            h->addWidget(amount);
            auto *close = new QPushButton(QStringLiteral("✕"), rowWidget);
            close->setObjectName(names::kDiscountClose);
            close->setFlat(true);
            close->setFixedWidth(24);
            connect(close, &QPushButton::clicked, this,
                    [this] { container_.notifier(currentOrderProvider).cancelLoyaltyReward(); });
            h->addWidget(close);
        } else {
            h->addWidget(label, 1);
            h->addWidget(amount);
        }
        layout->addWidget(rowWidget);
    }
    totalsRows_ = swapIn(totalsRows_, body);
}

void BillPanel::renderButtons() {
    const auto apply = [](AppButton *button, const ActionView &action, bool hidden = false) {
        button->setVisible(action.shown && !hidden);
        if (!action.shown) return;
        button->setLabel(action.label);
        button->setLoading(action.spinner);
        button->setEnabled(action.enabled);
        if (action.tint == PanelTone::grey || (!action.enabled && action.tint != PanelTone::orange)) {
            button->setColor(std::nullopt);
        } else {
            button->setColor(toneColour(action.tint));
            if (!action.enabled && !button->isOutlined())
                button->setStyleSheet(QStringLiteral("AppButton { background: %1; color: white; }")
                                          .arg(cssColor(toneColour(action.tint))));
        }
    };
    const CounterFlows &flows = counterFlows();
    apply(preBill_, view_.preBill);
    apply(split_, view_.split, !counterEntries().openSplitBill);
    apply(saveOnly_, view_.saveOnly, !flows.quickBill);
    apply(sendKot_, view_.sendKot, !flows.sendKot);
    const bool quick = view_.billButton.label.startsWith(QStringLiteral("QUICK"));
    apply(billButton_, view_.billButton, quick ? !flows.quickBill : !flows.printBill);
    apply(clear_, view_.clear);
}

void BillPanel::placeTotalsHeight() {
    totalsScroll_->setMaximumHeight(std::max(height() - 295, 200));
    if (QWidget *body = totalsScroll_->widget())
        totalsScroll_->setMinimumHeight(std::min(body->sizeHint().height(), totalsScroll_->maximumHeight()));
}

void BillPanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeTotalsHeight();
    if (isCompact() != compact_) refresh();
}

QWidget *makeBillPanel(QWidget *parent, PanelHost host) {
    return new BillPanel(host, parent);
}

}  // namespace features::cashier
