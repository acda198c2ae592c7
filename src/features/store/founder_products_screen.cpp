/*
 * Builds the maker's catalogue page and keeps it in step with productsProvider. The constructor
 * lays out two states, the empty text and the list, and then has the watcher rebuild, so that
 * refresh() fills the rows. Deleting does not touch the rows itself: it goes through the gateway,
 * then refreshes the products notifier, and the changed catalogue comes back through refresh().
 * The product form is handed the same gateway and the same refresh. These refreshes hold the
 * container by pointer, so it must outlive them.
 */
#include "features/store/founder_products_screen.h"

#include "features/store/founder_orders_screen.h"
#include "features/store/object_names.h"
#include "features/store/printer_store_screen.h"
#include "features/store/product_form_model.h"
#include "features/store/product_picture.h"
#include "features/store/products_notifier.h"
#include "features/store/store_providers.h"
#include "features/store/store_widgets.h"

#include "core/state/provider_container.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/async.h"
#include "core/widgets/app_button.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/floating_action.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/page_bar.h"
#include "core/widgets/scroll_page.h"
#include "core/widgets/text_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace features::store {

namespace {

// A free function on the container rather than a method of the screen, so a refresh still under
// way does not need the page that started it.
QCoro::Task<> refreshCatalogue(state::ProviderContainer *container) {
    auto refreshing = container->notifier(productsProvider).refresh();
    co_await refreshing;
}

IconButton *iconButton(Icon::Name icon, const QString &tip, const QColor &color, const QString &name, QWidget *parent) {
    auto *button = new IconButton(icon, tip, {}, parent);
    button->setObjectName(name);
    button->setColour(color);
    return button;
}

}  // namespace

// Takes the gateway from its provider and the standard photo picker, then hands over to the
// constructor below, which does the building.
FounderProductsScreen::FounderProductsScreen(state::ProviderContainer &container, QWidget *parent)
    : FounderProductsScreen(container.read(shopGatewayProvider), pickProductPhotos, container, parent) {}

FounderProductsScreen::FounderProductsScreen(std::shared_ptr<const ShopGateway> gateway,
                                             ProductForm::PickPhotos pickPhotos, state::ProviderContainer &container,
                                             QWidget *parent)
    : settings::WatchedWidget(container, parent),
      gateway_(std::move(gateway)),
      pickPhotos_(std::move(pickPhotos)),
      states_(new QStackedWidget),
      listHolder_(nullptr),
      list_(new QVBoxLayout) {
    setObjectName(QLatin1String(names::founderProducts));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new PageBar(QStringLiteral("Printer Store (Founder)"), objectName(), this);
    auto *orders = iconButton(Icon::receiptLong, QStringLiteral("Orders"), AppColors::neonGreen(),
                              QLatin1String(names::founderProductsOrders), bar);
    // The orders page shares this screen's gateway, so a gateway passed in by a test serves both
    // pages.
    connect(orders, &QAbstractButton::clicked, this, [this] {
        pushStorePage(QStringLiteral("/settings/founder/orders"), new FounderOrdersScreen(gateway_));
    });
    bar->addAction(orders);
    outer->addWidget(bar);

    auto *empty = new QWidget;
    empty->setObjectName(QLatin1String(names::founderProductsEmpty));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    QLabel *none = styledLabel(QStringLiteral("No products yet. Tap \"Add printer\"."), AppTypography::bodyLarge(),
                               empty);
    none->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(AppColors::textSecondary())));
    none->setAlignment(Qt::AlignCenter);
    none->setWordWrap(true);
    emptyColumn->addWidget(none);
    emptyColumn->addStretch(2);
    // The order of the pages matters: this one becomes index 0 and the scrolling list index 1, the
    // numbers refresh() switches between.
    states_->addWidget(empty);
    auto *scroll = new ScrollPage(nullptr, page_width::kWhole);
    scroll->setPageMargins(QMargins(16, 12, 16, 96));  // room for the floating button
    // The rows need this widget as their parent, so it has to be set before the first sync builds
    // a row.
    listHolder_ = scroll->columnWidget();
    list_->setSpacing(8);
    scroll->column()->addLayout(list_);
    scroll->column()->addStretch(1);
    // A row per product, kept while the product stays as it was.
    rows_ = std::make_unique<widgets::KeyedRows<QString, ShopProduct>>(
        list_, [this](const ShopProduct &product) { return row(product, listHolder_); });
    states_->addWidget(scroll);
    outer->addWidget(states_, 1);

    // No product means a new one; the rows' edit buttons open the same form with their product.
    auto *add = AppButton::primary(QStringLiteral("+  Add printer"), [this] { openForm(std::nullopt); }, this);
    add->setObjectName(QLatin1String(names::founderProductsAdd));
    new FloatingAction(this, add);
    // Stays last: refresh() uses rows_ and states_, which do not exist earlier in the constructor.
    watcher_->rebuild();
}

FounderProductsScreen::~FounderProductsScreen() = default;

// Takes the products as the provider has them, without the visibleProducts() filter of the
// customers' page, so hidden ones keep a row here. Rows are matched by the product's id as text.
void FounderProductsScreen::refresh() {
    const ShopProducts &products = watcher_->watch(productsProvider);
    rows_->sync(widgets::keyedBy(products, [](const ShopProduct &p) { return p.value(QStringLiteral("id")).toString(); }));
    states_->setCurrentIndex(products.empty() ? 0 : 1);
}

QWidget *FounderProductsScreen::row(const ShopProduct &product, QWidget *parent) {
    // The row's name is the base for the names of its parts: for id 7 it is
    // "founderProducts.product.7", and the edit button is "founderProducts.product.7.edit".
    const QString name = QLatin1String(names::founderProductPrefix) + product.value(QStringLiteral("id")).toString();
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    outlineCard(card);
    auto *line = new QHBoxLayout(card);
    line->setContentsMargins(10, 8, 6, 8);
    line->setSpacing(12);
    // The maker's list shows "imageUrl" alone.
    line->addWidget(new ProductPicture(product.value(QStringLiteral("imageUrl")).toString(), 56, 56, card));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = styledLabel(product.value(QStringLiteral("name")).toString(), AppTypography::headingSmall(), card);
    title->setWordWrap(true);
    texts->addWidget(title);
    QLabel *price = styledLabel(founderPriceLine(product), AppTypography::bodyMedium(), card);
    price->setObjectName(name + QStringLiteral(".price"));
    // A hidden product is told apart by the warning colour of its price line.
    price->setStyleSheet(QStringLiteral("color: %1;").arg(
        cssColor(isHiddenProduct(product) ? AppColors::warning() : AppColors::textSecondary())));
    texts->addWidget(price);
    line->addLayout(texts, 1);
    auto *edit = iconButton(Icon::edit, QStringLiteral("Edit"), AppColors::neonGreen(),
                            name + QLatin1String(names::editSuffix), card);
    // The product is captured by value, since the reference given to row() may be gone by the time
    // of the click.
    connect(edit, &QAbstractButton::clicked, this, [this, product] { openForm(product); });
    line->addWidget(edit);
    auto *remove = iconButton(Icon::deleteOutline, QStringLiteral("Delete"), AppColors::error(),
                              name + QLatin1String(names::deleteSuffix), card);
    connect(remove, &QAbstractButton::clicked, this,
            [this, product] { async::fireAndForget(confirmDelete(product), QStringLiteral("Store")); });
    line->addWidget(remove);
    return card;
}

// Without a product the form is for a new one. The callback captures the container and not `this`,
// so the form's refresh does not depend on this screen.
ProductForm *FounderProductsScreen::openForm(const std::optional<ShopProduct> &product) {
    state::ProviderContainer *container = &watcher_->container();
    auto *form = new ProductForm(product, gateway_, [container] { return refreshCatalogue(container); }, pickPhotos_);
    openBottomSheet(this, form, SheetOptions{.heightShare = 0.92});
    return form;
}

// The product is taken by value because the coroutine outlives the call: it waits for the dialog
// and then for the server, while the row whose button started it may be replaced.
QCoro::Task<> FounderProductsScreen::confirmDelete(ShopProduct product) {
    QPointer<FounderProductsScreen> self(this);
    // Fetched before the first wait, because watcher_ belongs to the screen and can't be reached
    // once that is gone.
    state::ProviderContainer *container = &watcher_->container();
    const ConfirmText text{QStringLiteral("Delete %1?").arg(product.value(QStringLiteral("name")).toString()),
                           QStringLiteral("Customers will no longer see this printer."), QStringLiteral("Delete"),
                           QStringLiteral("Cancel"), true};
    auto asking = showConfirmDialog(this, text);
    const bool yes = co_await asking;
    // The page may close while the question is open, so `self` is checked before gateway_ is read
    // below.
    if (!yes || !self) co_return;
    // A copy of its own keeps the gateway alive until the server answers. From here on the
    // coroutine uses locals and its parameter, so the catalogue is refreshed even if the page
    // closes during the removal.
    const auto gateway = gateway_;
    auto removing = gateway->removeProduct(product.value(QStringLiteral("id")).toString());
    // A refused removal changes nothing and says nothing.
    const utils::Result<> removed = co_await removing;
    if (!removed) co_return;
    co_await refreshCatalogue(container);
}

}  // namespace features::store
