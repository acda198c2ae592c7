/*
 * Presents one menu item as a card that paints its own name, price and marks, with child widgets
 * only for the picture, badge, buttons and count. setItem() stores the item and asks the watcher
 * for a rebuild; refresh() then combines it with the cart quantity, order type and region, and
 * keeps the results in fields for paintEvent(). Taps change nothing on the card directly: they go
 * to the cart, and the watched quantity brings the change back through refresh().
 */
#include "features/waiter_tablet/menu/menu_item_card.h"

#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/menu_item_image.h"
#include "core/widgets/text_style.h"
#include "features/settings/region_provider.h"
#include "features/waiter_tablet/menu/menu_card_model.h"
#include "features/waiter_tablet/menu/variation_picker.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/taking/cart_providers.h"
#include "features/waiter_tablet/widgets/veg_mark.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace features::waiter_tablet {

namespace {

constexpr int kMargin = 12;
constexpr int kPicture = 88;
constexpr int kActionWidth = 140;
constexpr int kButton = 44;
constexpr int kMark = 16;

// "<q>x" over the picture's top-left corner; a widget of its own so it stays above a photo.
class QuantityBadge final : public QWidget {
    Q_OBJECT
public:
    // Lets taps on the badge go through to what lies beneath it.
    explicit QuantityBadge(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    void setText(const QString &text) {
        if (text == text_) return;
        text_ = text;
        setVisible(!text_.isEmpty());
        if (text_.isEmpty()) return;
        // The width is measured with the current font, so the font has to be set before the text.
        // The height of 18 is twice the corner radius of 9, which gives round ends.
        resize(QFontMetrics(font()).horizontalAdvance(text_) + 12, 18);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(AppColors::neonGreen());
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(rect()), 9, 9);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

QFont badgeFont() {
    QFont font = AppTypography::label().font();
    font.setPixelSize(11);
    font.setWeight(QFont::Bold);
    return font;
}

}  // namespace

MenuCardButton::MenuCardButton(Kind kind, const QString &text, QWidget *parent) : QAbstractButton(parent), kind_(kind) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void MenuCardButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppColors::neonGreen();
    // A 2-pixel pen reaches 1 pixel to each side of its path, so the inset keeps the outline from
    // being cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QFont font = AppTypography::button().font();
    font.setWeight(QFont::Bold);
    if (kind_ == Kind::add) {
        painter.setBrush(isDown() ? accent.lighter(190) : QColor(Qt::white));
        painter.setPen(QPen(accent, 2));
        painter.drawRoundedRect(box, 12, 12);
        font.setPixelSize(15);
        painter.setPen(accent);
    } else {
        painter.setBrush(isDown() ? accent.darker(115) : accent);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(box);
        font.setPixelSize(20);
        painter.setPen(Qt::white);
    }
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, text());
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(AppColors::textPrimary(), 1, Qt::DotLine));
        painter.drawRoundedRect(box.adjusted(2, 2, -2, -2), 10, 10);
    }
}

// The object names come from the item's id and are set only here, so a later setItem() should
// bring an item with the same id, as MenuCardColumn does. The buttons and the badge must exist
// before the closing setItem(), because the refresh it asks for uses them.
MenuItemCard::MenuItemCard(const MenuItem &item, state::ProviderContainer &container, QWidget *parent)
    : QFrame(parent), item_(item) {
    setObjectName(names::menuCard(item.id));
    setFixedHeight(kHeight);
    add_ = new MenuCardButton(MenuCardButton::Kind::add, QStringLiteral("ADD"), this);
    add_->setObjectName(names::menuAdd(item_.id));
    connect(add_, &QAbstractButton::clicked, this, [this] { tapAdd(); });
    minus_ = new MenuCardButton(MenuCardButton::Kind::step, QStringLiteral("−"), this);
    minus_->setObjectName(names::menuMinus(item_.id));
    connect(minus_, &QAbstractButton::clicked, this, [this] {
        haptics::selectionClick();
        watcher_->notifier(cartProvider).remove(item_.id);
    });
    plus_ = new MenuCardButton(MenuCardButton::Kind::step, QStringLiteral("+"), this);
    plus_->setObjectName(names::menuPlus(item_.id));
    // Adds the item without a picker, which fits because the stepper is shown only for items
    // without variations.
    connect(plus_, &QAbstractButton::clicked, this, [this] {
        haptics::selectionClick();
        watcher_->notifier(cartProvider).add(item_);
    });
    auto *badge = new QuantityBadge(this);
    badge->setFont(badgeFont());
    badge->move(kMargin + 2, kMargin + 2);
    // setText() returns early when the text is unchanged, and the text starts out empty, so the
    // first empty text would not hide the badge.
    badge->hide();
    badge_ = badge;
    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container);
    setItem(item);
}

void MenuItemCard::setItem(const MenuItem &item) {
    // Compared before item_ is overwritten, or the old and new paths would always match. An
    // unchanged path keeps the existing picture widget.
    const bool newPicture = !picture_ || item.imagePath != item_.imagePath;
    item_ = item;
    if (newPicture) {
        delete picture_;
        picture_ = nullptr;
        if (item_.imagePath && !item_.imagePath->isEmpty()) {
            picture_ = new MenuItemImage(*item_.imagePath, kPicture, kPicture, this);
            picture_->setGeometry(kMargin, kMargin, kPicture, kPicture);
            // A new child starts on top of its siblings and stays hidden if its parent is already
            // visible. It is therefore lowered and shown, and the badge is raised above it.
            picture_->lower();
            picture_->show();
            badge_->raise();
        }
    }
    quantity_ = -1;
    watcher_->rebuild();
    update();
}

void MenuItemCard::refresh() {
    ++refreshes_;
    const int64_t quantity = watcher_->watch(cartQuantityForItemProvider(item_.id));
    const OrderContext &context = watcher_->watch(orderContextProvider);
    const MenuCardLook look = menuCardLook(item_, quantity, context.orderType, *watcher_->watch(regionProvider));
    quantity_ = quantity;
    priceText_ = look.price;
    // The cast holds because the constructor stores a QuantityBadge in badge_. A look without a
    // badge becomes an empty text, which hides it.
    static_cast<QuantityBadge *>(badge_)->setText(look.badge.value_or(QString()));
    highlighted_ = look.highlighted;
    stepper_ = look.stepper;
    add_->setVisible(!stepper_);
    minus_->setVisible(stepper_);
    plus_->setVisible(stepper_);
    if (stepper_ && !count_) {
        // Made the first time the stepper shows: most cards of a menu never need one.
        count_ = new QLabel(this);
        count_->setObjectName(names::menuQuantity(item_.id));
        count_->setAlignment(Qt::AlignCenter);
        count_->setFont(AppTypography::headingSmall().font());
        count_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Once made, the label is kept and only hidden, so it is ready when the item returns to the
    // cart.
    if (count_) {
        count_->setVisible(stepper_);
        count_->setText(QString::number(quantity_));
    }
    // The name and price are painted and have no labels of their own, so assistive tools get them
    // from here, followed by a part such as ", 2 in cart" when the quantity is above 0.
    setAccessibleName(QStringLiteral("%1, %2").arg(item_.name, priceText_) +
                      (quantity_ > 0 ? QStringLiteral(", %1 in cart").arg(quantity_) : QString()));
    // Needed although the card's size is the same, because a count label made just now has no
    // position yet.
    placeParts();
    update();
}

// An item with variations only opens the picker here; nothing is added to the cart by this method
// in that case.
void MenuItemCard::tapAdd() {
    haptics::lightImpact();
    if (item_.hasVariations()) {
        showWaiterVariationPicker(this, watcher_->container(), item_);
        return;
    }
    watcher_->notifier(cartProvider).add(item_);
}

QRect MenuItemCard::actionArea() const {
    // A phone's card gives the name what the stepper can spare.
    const int action = width() < 420 ? kButton * 2 + 36 : kActionWidth;
    // A card 400 wide uses 44 * 2 + 36 = 124 for the action, so the area starts at 400 - 12 - 124
    // = 264. From a width of 420 on, the action takes 140.
    return QRect(width() - kMargin - action, 0, action, height());
}

QRect MenuItemCard::textArea() const {
    const int left = kMargin + kPicture + kMargin;
    // On the 400-wide card the text starts at 112 and gets 264 - 12 - 112 = 140. The floor of 0
    // keeps a very narrow card from producing a negative width.
    return QRect(left, kMargin, std::max(0, actionArea().left() - kMargin - left), height() - 2 * kMargin);
}

// QRect::right() is left + width - 1, hence the + 1 for the plus button. For an area from 264 with
// width 124, minus sits at 264, the count at 308 with width 36, and plus at 344. ADD, 96 wide, is
// centred at 278.
void MenuItemCard::placeParts() {
    const QRect action = actionArea();
    const int top = (height() - kButton) / 2;
    add_->setGeometry(action.center().x() - 48 + 1, top, 96, kButton);
    minus_->setGeometry(action.left(), top, kButton, kButton);
    plus_->setGeometry(action.right() - kButton + 1, top, kButton, kButton);
    if (count_) count_->setGeometry(action.left() + kButton, top, action.width() - 2 * kButton, kButton);
}

void MenuItemCard::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    placeParts();
}

void MenuItemCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppColors::neonGreen();
    // The card: white with a thin edge, the accent's thicker edge while the cart holds the item.
    const double edge = highlighted_ ? 2 : 1;
    // Insetting by half the pen keeps the whole stroke inside the card: 1 pixel for the thick
    // edge, half a pixel for the thin one.
    const QRectF outer = QRectF(rect()).adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(highlighted_ ? accent : AppColors::surfaceBorder(), edge));
    painter.drawRoundedRect(outer, 16, 16);

    const QRectF picture(kMargin, kMargin, kPicture, kPicture);
    // Without a picture widget, a pale box with a glyph fills the same square, so the text beside
    // it keeps its place.
    if (!picture_) {
        QColor tint = item_.isVeg ? AppColors::veg() : AppColors::warning();
        tint.setAlphaF(0.12f);
        painter.setBrush(tint);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(picture, 14, 14);
        painter.setFont(Icon::font(36));
        painter.setPen(item_.isVeg ? AppColors::veg() : AppColors::warning());
        painter.drawText(picture, Qt::AlignCenter, Icon::glyph(item_.isVeg ? Icon::eco : Icon::restaurant));
    }

    const QRect text = textArea();
    // The name on at most two lines, the veg mark just after its widest line.
    const QFont nameFont = AppTypography::bodyLarge().font();
    const QFontMetrics nameMetrics(nameFont);
    // Holds room for the veg mark and its gap at the right: a text area of 140 leaves 118 for the
    // name.
    const int nameWidth = std::max(0, text.width() - kMark - 6);
    const QStringList lines = elidedLines(item_.name, nameFont, nameWidth, 2).split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString &line : lines) widest = std::max(widest, nameMetrics.horizontalAdvance(line));
    painter.setFont(nameFont);
    painter.setPen(AppColors::textPrimary());
    int y = text.top();
    for (const QString &line : lines) {
        painter.drawText(QRect(text.left(), y, nameWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += nameMetrics.lineSpacing();
    }
    // Centred on the first line's height, even when the name takes two. The cap at nameWidth keeps
    // the mark within the text area: 118 + 6 + 14 = 138 of 140.
    const QRectF markBox(text.left() + std::min(widest, nameWidth) + 6, text.top() + (nameMetrics.height() - 14) / 2.0,
                         14, 14);
    paintVegMark(painter, markBox, item_.isVeg);

    // The loop moved y by full line spacing, so the last line's extra leading is taken off to
    // leave exactly 4 pixels. With height 20 and spacing 22, one line puts the price at 22 + 4 - 2
    // = 24.
    y += 4 - (nameMetrics.lineSpacing() - nameMetrics.height());
    const QFont priceFont = AppTypography::priceSmall().font();
    const QFontMetrics priceMetrics(priceFont);
    painter.setFont(priceFont);
    painter.setPen(AppColors::textPrimary());
    painter.drawText(QRect(text.left(), y, text.width(), priceMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     priceText_);
    y += priceMetrics.height() + 4;
    if (item_.isPopular) {
        const QFont small = AppTypography::bodySmall().font();
        const QFontMetrics smallMetrics(small);
        painter.setFont(Icon::font(14));
        painter.setPen(AppColors::warning());
        // The star has a 16-pixel box of its own and the word starts at 18, since the two use
        // different fonts and cannot be drawn as one string.
        painter.drawText(QRect(text.left(), y, 16, smallMetrics.height()), Qt::AlignCenter, Icon::glyph(Icon::star));
        painter.setFont(small);
        painter.setPen(AppColors::textSecondary());
        painter.drawText(QRect(text.left() + 18, y, text.width() - 18, smallMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Popular"));
    }
}

}  // namespace features::waiter_tablet

#include "menu_item_card.moc"
