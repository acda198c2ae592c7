/*
 * Joins the category rail, the search field and the card grid to the shared providers. Typing or
 * tapping a tile changes a provider, the menu watcher runs refreshMenu, and that recomputes the
 * view and fills the rail, the model and the stack. The cart has a watcher of its own, which
 * revalues the cards without filtering the menu again. Adding an item and passing on a new order
 * run as coroutines started on this panel.
 */
#include "features/cashier/screen/menu_grid_panel.h"

#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/screen/category_rail.h"
#include "features/cashier/screen/item_add_flow.h"
#include "features/cashier/screen/menu_card_delegate.h"
#include "features/cashier/screen/menu_card_grid.h"
#include "features/cashier/screen/menu_card_list_model.h"
#include "features/cashier/screen/menu_grid_model.h"
#include "features/cashier/screen/object_names.h"
#include "features/menu/card_photo_cache.h"
#include "features/menu/menu_providers.h"
#include "features/settings/region_provider.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace features::cashier {

namespace {

QIcon searchIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppColors::textMuted(), 3));
    p.drawEllipse(QRectF(5, 5, 16, 16));
    p.drawLine(QPointF(19, 19), QPointF(27, 27));
    return QIcon(pixmap);
}

}  // namespace

MenuGridPanel::MenuGridPanel(bool tablet, state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent),
      tablet_(tablet),
      photos_(new menu::CardPhotoCache(this)),
      model_(new MenuCardListModel(this)),
      delegate_(new MenuCardDelegate(photos_, this)) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    rail_ = new CategoryRail(this);
    row->addWidget(rail_);
    row->addWidget(dividerLine(this, true));

    auto *column = new QVBoxLayout;
    column->setContentsMargins(10, 10, 10, 0);
    column->setSpacing(10);
    search_ = new QLineEdit(this);
    search_->setObjectName(names::kSearch);
    search_->setPlaceholderText(QStringLiteral("Search name or code… (Enter = add)"));
    search_->addAction(searchIcon(), QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    column->addWidget(search_);

    auto *gridArea = new QWidget(this);
    gridStack_ = new QStackedLayout(gridArea);
    grid_ = new MenuCardGrid(delegate_, tablet, gridArea);
    grid_->setObjectName(names::kGrid);
    grid_->setModel(model_);
    gridStack_->addWidget(grid_);
    noItems_ = styledLabel(QStringLiteral("No items found"), AppTypography::bodyMedium(), gridArea);
    noItems_->setObjectName(names::kNoItems);
    noItems_->setProperty("tone", QStringLiteral("muted"));
    noItems_->setAlignment(Qt::AlignCenter);
    gridStack_->addWidget(noItems_);
    column->addWidget(gridArea, 1);
    row->addLayout(column, 1);

    menuWatcher_ = new state::ProviderWatcher(
        this, [this] { refreshMenu(); }, container);
    cartWatcher_ = new state::ProviderWatcher(
        this, [this] { refreshCart(); }, container);
    // A rebuilt panel (the layout changed) shows the search it had.
    search_->setText(menuWatcher_->read(cashierSearchProvider));

    // Connected after the stored text is set, so restoring it does not write it back to the
    // provider.
    connect(search_, &QLineEdit::textChanged, this,
            [this](const QString &text) { menuWatcher_->notifier(cashierSearchProvider).setState(text); });
    connect(search_, &QLineEdit::returnPressed, this, &MenuGridPanel::quickAddFromSearch);
    connect(grid_, &MenuCardGrid::cardTapped, this, &MenuGridPanel::tapCard);
    connect(grid_, &MenuCardGrid::reorderRequested, this, &MenuGridPanel::reorderCards);
    // The tap changes the provider and not the rail; refreshMenu then hands the rail its new
    // selection.
    connect(rail_, &CategoryRail::tileTapped, this, [this](const std::optional<QString> &tile) {
        auto &category = menuWatcher_->notifier(cashierCategoryProvider);
        category.setState(railSelectionAfterTap(menuWatcher_->read(cashierCategoryProvider), tile));
    });
    connect(rail_, &CategoryRail::categoryMoved, this, &MenuGridPanel::moveCategory);
    // The viewport is what paints the cards, so the update goes to it and not to the view;
    // qOverload<> picks the update without arguments.
    connect(photos_, &menu::CardPhotoCache::photoReady, grid_->viewport(), qOverload<>(&QWidget::update));

    // These come last because refreshMenu and refreshCart need the widgets and the model built
    // above.
    menuWatcher_->rebuild();
    cartWatcher_->rebuild();
}

void MenuGridPanel::refreshMenu() {
    const auto &menu = menuWatcher_->watch(menu::menuItemsProvider);
    const auto &categories = menuWatcher_->watch(menu::categoriesProvider);
    const auto &meal = menuWatcher_->watch(cashierMealTimeProvider);
    const auto &selection = menuWatcher_->watch(cashierCategoryProvider);
    const QString &search = menuWatcher_->watch(cashierSearchProvider);
    // While typing, the field already holds the provider's text and is left alone, since setText
    // would move the cursor to the end. When the search is changed elsewhere, the blocker keeps
    // textChanged from writing the same text back during the refresh.
    if (search_->text() != search) {
        const QSignalBlocker block(search_);
        search_->setText(search);
    }
    const MenuGridView view = menuGridViewOf(menu, categories, meal, selection, search);
    rail_->setState(view.rail, selection, tablet_);
    // The order is read, not watched: a cart change is left to refreshCart and does not rebuild
    // the view.
    model_->setItems(view.items, categories, menuWatcher_->read(currentOrderProvider),
                     *menuWatcher_->watch(regionProvider));
    gridStack_->setCurrentWidget(view.items.empty() ? static_cast<QWidget *>(noItems_) : grid_);
}

// The returned rows are not needed, as the model signals them to the view itself.
void MenuGridPanel::refreshCart() {
    model_->setCart(cartWatcher_->watch(currentOrderProvider), *cartWatcher_->watch(regionProvider));
}

void MenuGridPanel::tapCard(int row) {
    if (row < 0 || row >= model_->count()) return;
    haptics::lightImpact();
    // A copy, since the model may be reset while the add flow waits.
    MenuItem item = model_->card(row).item;
    state::ProviderContainer *container = &menuWatcher_->container();
    widgets::start(this, QStringLiteral("cashier"), [this, container, item]() -> QCoro::Task<> {
        auto adding = runAddFlow(this, container, item, AddTrigger::tap);
        co_await std::move(adding);
    });
}

void MenuGridPanel::quickAddFromSearch() {
    // Searches the full menu, so Enter can add an item outside the chosen category or meal period.
    // The text is read here, before the field is cleared below.
    const std::optional<MenuItem> top = quickAddTarget(menuWatcher_->read(menu::menuItemsProvider), search_->text());
    if (!top) return;
    search_->clear();
    menuWatcher_->notifier(cashierSearchProvider).setState(QString());
    state::ProviderContainer *container = &menuWatcher_->container();
    // The field may be destroyed while the flow waits; the guarded pointer is then null and the
    // focus step is skipped.
    const QPointer<QLineEdit> field(search_);
    widgets::start(this, QStringLiteral("cashier"), [this, container, item = *top, field]() -> QCoro::Task<> {
        auto adding = runAddFlow(this, container, item, AddTrigger::enter);
        co_await std::move(adding);
        // Focus goes back for the next search when the item needs no picker; otherwise it is left
        // where it is.
        if (field && enterStepFor(item) == AddStep::addNow) field->setFocus();
    });
}

void MenuGridPanel::reorderCards(int fromRow, int toRow) {
    if (fromRow < 0 || toRow < 0 || fromRow >= model_->count() || toRow >= model_->count()) return;
    // Grid rows count the filtered cards, so both are turned into ids first: rows 0 and 1 of a
    // category may be entries 7 and 12 of the menu. The move is made on the full menu.
    const std::optional<MenuList> reordered = reorderedMenu(menuWatcher_->read(menu::menuItemsProvider),
                                                            model_->card(fromRow).item.id, model_->card(toRow).item.id);
    if (!reordered) return;
    auto &items = menuWatcher_->notifier(menu::menuItemsProvider);
    // The new list is captured by value because the local one ends with this method, while the
    // task may still be running.
    widgets::start(this, QStringLiteral("cashier"), [&items, list = *reordered]() -> QCoro::Task<> {
        auto reordering = items.reorder(list);
        co_await std::move(reordering);
    });
}

void MenuGridPanel::moveCategory(int oldIndex, int newSlot) {
    const auto &categories = menuWatcher_->read(menu::categoriesProvider);
    // Rebuilds the rail the indices refer to. Selection and search are left empty because they do
    // not affect the rail, but the meal period must be the current one, or an index would name
    // another category.
    const MenuGridView view = menuGridViewOf(menuWatcher_->read(menu::menuItemsProvider), categories,
                                             menuWatcher_->read(cashierMealTimeProvider), std::nullopt, QString());
    const std::optional<CategoryList> reordered = reorderedCategories(categories, view.rail, oldIndex, newSlot);
    if (!reordered) return;
    auto &notifier = menuWatcher_->notifier(menu::categoriesProvider);
    widgets::start(this, QStringLiteral("cashier"), [&notifier, list = *reordered]() -> QCoro::Task<> {
        auto reordering = notifier.reorder(list);
        co_await std::move(reordering);
    });
}

}  // namespace features::cashier
