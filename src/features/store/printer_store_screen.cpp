/*
 * Shows the customers' shop as a grid of product cards, with a bar button to the restaurant's
 * orders. The constructor builds three pages, spinner, empty text and grid, and the watcher then
 * drives refresh(), which compares the visible products with the cards of the last round and
 * reuses those that still fit. A click on a card opens the product's page through pushStorePage(),
 * which the other shop pages use as well. Pulling down refreshes the products notifier, and the
 * result comes back through refresh().
 */
#include "features/store/printer_store_screen.h"

#include "features/store/my_printer_orders_screen.h"
#include "features/store/object_names.h"
#include "features/store/product_detail_screen.h"
#include "features/store/product_picture.h"
#include "features/store/products_notifier.h"
#include "features/store/store_providers.h"
#include "features/store/store_widgets.h"

#include "core/router/navigator.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/hand_tap.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/page_bar.h"
#include "core/widgets/pull_to_refresh.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"

#include <QHBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace features::store {

namespace {

constexpr int kCardWidth = 160;
constexpr int kPictureHeight = 150;

// A whole card that opens its product on a click.
class ProductCard : public QFrame {
    Q_OBJECT
public:
    // Keeps its own copy of the product, as the list it came from is local to refresh(). The
    // container is held by reference and must outlive the card.
    ProductCard(const ShopProduct &product, state::ProviderContainer &container, QWidget *parent)
        : QFrame(parent), product_(product), container_(container) {
        setCursor(Qt::PointingHandCursor);
        setObjectName(QLatin1String(names::productPrefix) + product.value(QStringLiteral("id")).toString());
        outlineCard(this, AppColors::background());
        setFixedWidth(kCardWidth);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(8, 8, 8, 10);
        column->setSpacing(6);
        const QStringList pictures = imagesOf(product);
        // The picture is 144 wide, the card's 160 less the 8 px margins on both sides. value(0)
        // gives an empty string when the product has no pictures, so no check is needed.
        auto *cover = new ProductPicture(pictures.value(0), kCardWidth - 16, kPictureHeight, this);
        column->addWidget(cover, 0, Qt::AlignHCenter);
        if (pictures.size() >= 2) {
            // The number of photos on a dark badge: a photo icon and the count.
            auto *badge = new QWidget(cover);
            badge->setObjectName(objectName() + QStringLiteral(".badge"));
            badge->setAttribute(Qt::WA_StyledBackground);
            badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;")
                                     .arg(cssColor(tinted(AppColors::textPrimary(), 140))));
            auto *badgeRow = new QHBoxLayout(badge);
            badgeRow->setContentsMargins(6, 2, 6, 2);
            badgeRow->setSpacing(3);
            badgeRow->addWidget(Icon::label(Icon::image, AppColors::background(), 14, badge));
            auto *count = new QLabel(QString::number(pictures.size()), badge);
            count->setStyleSheet(
                QStringLiteral("background: transparent; color: %1;").arg(cssColor(AppColors::background())));
            badgeRow->addWidget(count);
            // The badge is in no layout, so it has to take its size here before the next line can
            // place it by its width. On a cover 144 wide, a badge of 40 starts at 144 - 40 - 6 =
            // 98, which leaves 6 px to the right edge.
            badge->adjustSize();
            badge->move(cover->width() - badge->width() - 6, 6);
            badge->raise();
        }
        QLabel *name = styledLabel(QString(), AppTypography::headingSmall(), this);
        // At most two lines, cut with an ellipsis (measured in the font the style sheet gives, in
        // the width inside the margins and the 1 px outline).
        name->ensurePolished();
        // The width is 160 - 18 = 142: two margins of 8 and two outlines of 1.
        name->setText(elidedLines(product.value(QStringLiteral("name")).toString(), name->font(), kCardWidth - 18, 2));
        column->addWidget(name);
        QLabel *price = styledLabel(shopMoney(priceOf(product)), AppTypography::priceMedium(), this);
        price->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(cssColor(AppColors::neonGreen())));
        column->addWidget(price);
        column->addStretch(1);
    }

protected:
    // Acts on the release and checks that it is still inside the card, so a press can be taken
    // back by dragging off before letting go.
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            pushStorePage(QStringLiteral("/settings/printer-store/product"), new ProductDetailScreen(product_, container_));
    }

private:
    ShopProduct product_;
    state::ProviderContainer &container_;
};

// The free height is split 1 to 2, so the content sits somewhat above the middle. The holder
// carries the name under which the state is found.
QWidget *centredMessage(QWidget *content, const char *name) {
    auto *holder = new QWidget;
    holder->setObjectName(QLatin1String(name));
    auto *column = new QVBoxLayout(holder);
    column->addStretch(1);
    column->addWidget(content, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return holder;
}

}  // namespace

// Takes over a freshly made page in both cases: the navigator gets it, or it is deleted when there
// is none. Callers can pass `new` directly and must not use the page afterwards.
void pushStorePage(const QString &address, QWidget *page) {
    if (Navigator *navigator = rootNavigator())
        navigator->pushScreen(address, page);
    else
        page->deleteLater();
}

PrinterStoreScreen::PrinterStoreScreen(state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent) {
    setObjectName(QLatin1String(names::printerStore));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new PageBar(QStringLiteral("Buy a Printer"), objectName(), this);
    // The gateway is read at the click, not when the page is built.
    auto *orders = AppButton::outlined(QStringLiteral("My Orders"), [this] {
        pushStorePage(QStringLiteral("/settings/printer-store/orders"),
                      new MyPrinterOrdersScreen(watcher_->read(shopGatewayProvider)));
    });
    orders->setObjectName(QLatin1String(names::myOrdersButton));
    orders->setButtonIcon(Icon::icon(Icon::receiptLong, AppColors::neonGreen(), 18));
    bar->addAction(orders);
    outer->addWidget(bar);

    states_ = new QStackedWidget;
    auto *spinnerBox = new QWidget;
    auto *spinnerColumn = new QVBoxLayout(spinnerBox);
    spinnerColumn->addWidget(new Spinner(28), 0, Qt::AlignCenter);
    // This becomes index 0, the empty text 1 and the grid 2; refresh() selects them by these
    // numbers.
    states_->addWidget(centredMessage(spinnerBox, names::storeLoading));
    auto *empty = new QWidget;
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addWidget(Icon::label(Icon::print, AppColors::textMuted(), 56), 0, Qt::AlignHCenter);
    emptyColumn->addWidget(styledLabel(QStringLiteral("No printers available yet."), AppTypography::bodyLarge()), 0,
                           Qt::AlignHCenter);
    states_->addWidget(centredMessage(empty, names::storeEmpty));
    grid_ = new QWidget;
    cells_ = new QGridLayout(grid_);
    cells_->setContentsMargins(16, 12, 16, 16);
    cells_->setSpacing(12);
    // Cards keep their size; on a wide screen the two columns stand in the middle.
    cells_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto *gridColumn = new QWidget;
    auto *gridLayout = new QVBoxLayout(gridColumn);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(grid_);
    // Takes up the spare height below the grid, so a few cards stay at the top.
    gridLayout->addStretch(1);
    states_->addWidget(gridColumn);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(states_);
    pull_ = new PullToRefresh(scroll, this);
    pull_->watch(scroll);
    pull_->setOnRefresh([this]() -> QCoro::Task<> {
        auto refreshing = watcher_->notifier(productsProvider).refresh();
        co_await refreshing;
    });
    outer->addWidget(pull_, 1);
    // Stays last, because refresh() needs states_, grid_ and cells_ to be there.
    watcher_->rebuild();
}

void PrinterStoreScreen::refresh() {
    const ShopProducts visible = visibleProducts(watcher_->watch(productsProvider));
    // Read after the watch above, so the flag goes with the products just taken.
    const bool loading = watcher_->notifier(productsProvider).loading();
    // A card per product, kept while its product reads the same; the grid is placed again only
    // when the cards shown change.
    QHash<QString, Card> kept;
    std::vector<QWidget *> order;
    for (const ShopProduct &product : visible) {
        QString key = product.value(QStringLiteral("id")).toString();
        // A second product with the same id would otherwise take the first one's entry in `kept`.
        // The suffix is the number of cards placed so far: ids a, a, b give the keys a, a#1 and b.
        if (kept.contains(key)) key += QLatin1Char('#') + QString::number(order.size());  // a repeated id
        // Taking the card out of cards_ means that whatever is left there after the loop belongs
        // to products no longer shown.
        Card card = cards_.take(key);
        if (!card.widget || card.product != product) {
            if (card.widget) dropWidget(card.widget);
            // `this->` is needed because the local `card` hides the method of that name.
            card = Card{product, this->card(product)};
        }
        order.push_back(card.widget);
        kept.insert(key, card);
    }
    for (const Card &gone : std::as_const(cards_))
        if (gone.widget) dropWidget(gone.widget);
    cards_ = kept;
    // Compares the widgets and their order. A replaced card is a new widget, so it also leads to a
    // new placing; deleting a layout item leaves its widget alone.
    if (order != placed_) {
        while (QLayoutItem *item = cells_->takeAt(0)) delete item;
        // Fills two columns row by row: card 3, counted from 0, goes to row 1, column 1.
        for (size_t i = 0; i < order.size(); ++i) cells_->addWidget(order[i], int(i / 2), int(i % 2), Qt::AlignTop);
        placed_ = order;
    }
    if (visible.empty()) {
        // The spinner shows only while there is nothing to display; during a later refresh the
        // present cards stay visible.
        states_->setCurrentIndex(loading ? 0 : 1);
        return;
    }
    states_->setCurrentIndex(2);
}

// The grid widget is the parent, so a card is destroyed with it at the latest.
QWidget *PrinterStoreScreen::card(const ShopProduct &product) {
    return new ProductCard(product, watcher_->container(), grid_);
}

}  // namespace features::store

#include "printer_store_screen.moc"
