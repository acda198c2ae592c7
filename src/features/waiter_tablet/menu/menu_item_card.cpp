#include "features/waiter_tablet/menu/menu_item_card.h"

#include "core/region/current/current_region.h"
#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/menu_item_image.h"
#include "core/widgets/text_style.h"
#include "features/waiter_tablet/cart/cart_providers.h"
#include "features/waiter_tablet/menu/variation_picker.h"
#include "features/waiter_tablet/menu/menu_card_model.h"
#include "features/waiter_tablet/object_names.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace features::waiter_tablet {

namespace {

constexpr int kPicture = 88;

QPushButton *roundButton(const QString &text, const QString &name, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFixedSize(44, 44);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:22px;"
                                         "font-size:20px;font-weight:700;}")
                              .arg(AppColors::neonGreen().name()));
    return button;
}

QWidget *pictureFor(const MenuItem &item, QWidget *parent) {
    if (item.imagePath && !item.imagePath->isEmpty()) return new MenuItemImage(*item.imagePath, kPicture, kPicture, parent);
    auto *plain = new QLabel(item.isVeg ? QStringLiteral("🌿") : QStringLiteral("🍽"), parent);
    plain->setAlignment(Qt::AlignCenter);
    plain->setFixedSize(kPicture, kPicture);
    QColor tint = item.isVeg ? AppColors::veg() : AppColors::warning();
    tint.setAlphaF(0.12f);
    plain->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:14px;font-size:30px;}").arg(tint.name(QColor::HexArgb)));
    return plain;
}

}  // namespace

MenuItemCard::MenuItemCard(const MenuItem &item, state::ProviderContainer &container, QWidget *parent)
    : QFrame(parent), item_(item) {
    setObjectName(names::menuCard(item.id));
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);

    picture_ = pictureFor(item_, this);
    row->addWidget(picture_);
    badge_ = new QLabel(this);
    badge_->setStyleSheet(QStringLiteral("QLabel{background:%1;color:white;border-radius:9px;padding:1px 6px;"
                                         "font-size:11px;font-weight:700;}")
                              .arg(AppColors::neonGreen().name()));
    badge_->move(14, 14);
    badge_->hide();

    auto *text = new QVBoxLayout;
    text->setSpacing(4);
    auto *nameRow = new QHBoxLayout;
    name_ = styledLabel(QString(), AppTypography::bodyLarge(), this);
    name_->setTextFormat(Qt::PlainText);
    name_->setWordWrap(true);
    name_->setMaximumHeight(44);
    vegMark_ = new QLabel(QStringLiteral("●"), this);
    vegMark_->setFixedSize(16, 16);
    vegMark_->setAlignment(Qt::AlignCenter);
    nameRow->addWidget(name_, 1);
    nameRow->addWidget(vegMark_, 0, Qt::AlignTop);
    text->addLayout(nameRow);
    price_ = styledLabel(QString(), AppTypography::priceSmall(), this);
    text->addWidget(price_);
    popular_ = styledLabel(QStringLiteral("⭐ Popular"), AppTypography::bodySmall(), this);
    text->addWidget(popular_);
    text->addStretch(1);
    row->addLayout(text, 1);

    action_ = new QStackedWidget(this);
    action_->setFixedWidth(140);
    add_ = new QPushButton(QStringLiteral("ADD"), action_);
    add_->setObjectName(names::menuAdd(item_.id));
    add_->setMinimumSize(96, 44);
    add_->setCursor(Qt::PointingHandCursor);
    add_->setStyleSheet(QStringLiteral("QPushButton{background:white;color:%1;border:2px solid %1;border-radius:12px;"
                                       "font-weight:700;font-size:15px;}")
                            .arg(AppColors::neonGreen().name()));
    connect(add_, &QPushButton::clicked, this, [this] { tapAdd(); });
    auto *addHost = new QWidget(action_);
    auto *addLayout = new QHBoxLayout(addHost);
    addLayout->setContentsMargins(0, 0, 0, 0);
    addLayout->addWidget(add_, 0, Qt::AlignCenter);
    action_->addWidget(addHost);

    auto *stepper = new QWidget(action_);
    auto *steps = new QHBoxLayout(stepper);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(4);
    QPushButton *minus = roundButton(QStringLiteral("−"), names::menuMinus(item_.id), stepper);
    count_ = styledLabel(QString(), AppTypography::headingSmall(), stepper);
    count_->setObjectName(names::menuQuantity(item_.id));
    count_->setAlignment(Qt::AlignCenter);
    count_->setMinimumWidth(28);
    QPushButton *plus = roundButton(QStringLiteral("+"), names::menuPlus(item_.id), stepper);
    steps->addWidget(minus);
    steps->addWidget(count_, 1);
    steps->addWidget(plus);
    action_->addWidget(stepper);
    row->addWidget(action_, 0, Qt::AlignVCenter);

    connect(minus, &QPushButton::clicked, this, [this] {
        haptics::selectionClick();
        watcher_->notifier(cartProvider).remove(item_.id);
    });
    connect(plus, &QPushButton::clicked, this, [this] {
        haptics::selectionClick();
        watcher_->notifier(cartProvider).add(item_);
    });

    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container);
    setItem(item);
}

void MenuItemCard::setItem(const MenuItem &item) {
    item_ = item;
    name_->setText(item_.name);
    vegMark_->setStyleSheet(QStringLiteral("QLabel{border:1.5px solid %1;border-radius:3px;color:%1;font-size:9px;}")
                                .arg((item_.isVeg ? AppColors::veg() : AppColors::error()).name()));
    popular_->setVisible(item_.isPopular);
    quantity_ = -1;
    watcher_->rebuild();
}

void MenuItemCard::refresh() {
    ++refreshes_;
    const int64_t quantity = watcher_->watch(cartQuantityForItemProvider(item_.id));
    const OrderContext &context = watcher_->watch(orderContextProvider);
    const MenuCardLook look = menuCardLook(item_, quantity, context.orderType, region::current());
    price_->setText(look.price);
    quantity_ = quantity;
    badge_->setVisible(look.badge.has_value());
    if (look.badge) {
        badge_->setText(*look.badge);
        badge_->adjustSize();
        badge_->raise();
    }
    action_->setCurrentIndex(look.stepper ? 1 : 0);
    count_->setText(QString::number(quantity));
    if (int(look.highlighted) == highlighted_) return;
    highlighted_ = int(look.highlighted);
    setStyleSheet(QStringLiteral("features--waiter_tablet--MenuItemCard{background:white;border:%1px solid %2;"
                                 "border-radius:16px;}")
                      .arg(look.highlighted ? 2 : 1)
                      .arg((look.highlighted ? AppColors::neonGreen() : AppColors::surfaceBorder()).name()));
}

void MenuItemCard::tapAdd() {
    haptics::lightImpact();
    if (item_.hasVariations()) {
        showWaiterVariationPicker(this, watcher_->container(), item_);
        return;
    }
    watcher_->notifier(cartProvider).add(item_);
}

}  // namespace features::waiter_tablet
