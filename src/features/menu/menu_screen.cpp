/*
 * Builds the menu screen and keeps it in step with the providers. The search text and the tapped
 * chip are written to their notifiers; the watcher's callback, refresh(), then redraws the chips,
 * the grid and the empty texts from the state it watches. Deletes ask first in a coroutine and
 * then go through the item and category notifiers, so their results come back by the same route.
 * Card size is separate: layoutGrid() derives it from the viewport width on resizes. refresh()
 * also fills shownCategories_, which the item form and the add button use.
 */
#include "features/menu/menu_screen.h"

#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/chips.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/price_text.h"
#include "core/widgets/pull_to_refresh.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/help/demo_help_button.h"
#include "features/menu/card_photo_cache.h"
#include "features/menu/category_dialog.h"
#include "features/menu/category_dialog_model.h"
#include "features/menu/file_dialog_photo_picker.h"
#include "features/menu/item_form_sheet.h"
#include "features/menu/menu_card_delegate.h"
#include "features/menu/menu_grid_model.h"
#include "features/menu/menu_log.h"
#include "features/menu/menu_messages.h"
#include "features/menu/menu_providers.h"
#include "features/menu/object_names.h"
#include "platform/file_exists_cache.h"

#include <QEvent>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace features::menu {

namespace {

// The widest card plus one gap, 200 + 12 = 212 pixels, is the step layoutGrid() counts columns
// with.
constexpr int kMaxCardWidth = 200;
constexpr int kSpacing = 12;
constexpr int kMargin = 16;
// Width over height: a card 200 wide is 277 high.
constexpr double kCardRatio = 0.72;
constexpr int kLongPressMs = 500;

// Calls `onLongPress` for a press held half a second (or a right click) on a chip; the click
// that ends such a press is swallowed.
class LongPress : public QObject {
public:
    LongPress(QWidget *target, std::function<void()> onLongPress)
        : QObject(target), onLongPress_(std::move(onLongPress)) {
        timer_.setSingleShot(true);
        timer_.setInterval(kLongPressMs);
        connect(&timer_, &QTimer::timeout, this, [this] {
            // Set before the callback, so that a release arriving while the callback runs is
            // already swallowed.
            fired_ = true;
            onLongPress_();
        });
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        switch (event->type()) {
        case QEvent::ContextMenu:
            onLongPress_();
            return true;
        case QEvent::MouseButtonPress:
            fired_ = false;
            timer_.start();
            break;
        case QEvent::MouseButtonRelease:
            timer_.stop();
            // Released after 300 ms, the timer is stopped unfired and the chip gets its normal
            // click. Released after 600 ms, the callback has run at 500, and hiding the release
            // keeps the chip from also changing the selection.
            if (fired_) return true;
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void()> onLongPress_;
    QTimer timer_;
    bool fired_ = false;
};

}  // namespace

// Members are initialised in the order the header declares them, not the order written here:
// watcher_ must stay declared before menuSync_, and photos_ before delegate_, because the later
// ones are built from the earlier.
MenuScreen::MenuScreen(state::ProviderContainer &container, QWidget *parent, std::shared_ptr<PhotoPicker> picker)
    : QWidget(parent),
      watcher_(new state::ProviderWatcher(
          this, [this] { refresh(); }, container)),
      picker_(picker ? std::move(picker) : std::make_shared<FileDialogPhotoPicker>(this)),
      photos_(new CardPhotoCache(this)),
      model_(new MenuGridModel(this)),
      delegate_(new MenuCardDelegate(photos_, this)),
      menuSync_(listenMenuLiveSync(watcher_->container())) {
    setObjectName(names::screen);
    // The search field starts empty, and so does the text that filters the grid.
    watcher_->notifier(menuSearchQueryProvider).setState(QString());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *titleBar = new QHBoxLayout;
    titleBar->setContentsMargins(16, 12, 8, 8);
    titleBar->addWidget(styledLabel(QStringLiteral("Menu Management"), AppTypography::headingMedium(), this), 1);
    titleBar->addWidget(new help::DemoHelpButton(QStringLiteral("menu"), watcher_->container(), this));
    // The demo help button ("menu") belongs here once demo videos are wired in.
    // A labelled control: the bare plus it was read as nothing in particular.
    auto *addCategory = AppButton::outlined(QStringLiteral("Category"), [this] { showCategoryDialog(std::nullopt); });
    addCategory->setObjectName(names::addCategory);
    addCategory->setButtonIcon(Icon::icon(Icon::add, AppColors::neonGreen(), 20));
    addCategory->setToolTip(QStringLiteral("Add Category"));
    titleBar->addWidget(addCategory);
    column->addLayout(titleBar);

    auto *body = new QWidget(this);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(8);

    search_ = new AppTextField(QString(), QStringLiteral("Search menu items..."), body);
    search_->setObjectName(names::search);
    search_->field()->setObjectName(QStringLiteral("menu.searchField"));
    search_->field()->setClearButtonEnabled(true);
    search_->setContentsMargins(16, 0, 16, 0);
    // Each keystroke only changes the provider; filteredMenuItemsProvider watches that text, and
    // the grid follows through refresh().
    connect(search_->field(), &QLineEdit::textChanged, this,
            [this](const QString &text) { watcher_->notifier(menuSearchQueryProvider).setState(text); });
    bodyColumn->addWidget(search_);

    chipHolder_ = new QVBoxLayout;
    chipHolder_->setContentsMargins(16, 0, 16, 0);
    bodyColumn->addLayout(chipHolder_);

    hint_ = styledLabel(QStringLiteral("Long press category to edit/delete"), AppTypography::bodySmall(), body);
    hint_->setObjectName(names::categoryHint);
    hint_->setContentsMargins(16, 0, 16, 0);
    bodyColumn->addWidget(hint_);

    area_ = new QStackedWidget(body);
    // The list pads its cards by 6 pixels, so a margin of 16 - 6 = 10 here puts the card edges at
    // 16, in line with the search field.
    area_->setContentsMargins(kMargin - kSpacing / 2, kMargin - kSpacing / 2, kMargin - kSpacing / 2, 0);
    // The empty state scrolls like the grid, so that it can be pulled as well.
    auto *emptyScroll = new QScrollArea(area_);
    emptyScroll->setObjectName(names::empty);
    // Lets the inner widget fill the viewport, which gives the stretches below room to work: one
    // part above the icon and two below the hint place the text a little above the middle.
    emptyScroll->setWidgetResizable(true);
    emptyScroll->setFrameShape(QFrame::NoFrame);
    auto *empty = new QWidget;
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(Icon::label(Icon::restaurantMenu, AppColors::textMuted(), 44, empty), 0, Qt::AlignHCenter);
    emptyTitle_ = styledLabel(QString(), AppTypography::headingSmall(), empty);
    emptyHint_ = styledLabel(QString(), AppTypography::bodyMedium(), empty);
    emptyColumn->addWidget(emptyTitle_, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(emptyHint_, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(2);
    emptyScroll->setWidget(empty);
    area_->addWidget(emptyScroll);

    grid_ = new QListView(area_);
    grid_->setObjectName(names::grid);
    grid_->setViewMode(QListView::IconMode);
    // In icon mode the cards could otherwise be dragged about.
    grid_->setMovement(QListView::Static);
    grid_->setResizeMode(QListView::Adjust);
    // The view may take one card's size for all of them. This holds because the delegate has a
    // single card size, so any per-card size would need this switched off.
    grid_->setUniformItemSizes(true);
    grid_->setSpacing(kSpacing / 2);
    grid_->setFrameShape(QFrame::NoFrame);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid_->setModel(model_);
    grid_->setItemDelegate(delegate_);
    grid_->setMouseTracking(true);
    // Brings the viewport's own resizes to eventFilter(), which sizes the cards.
    grid_->viewport()->installEventFilter(this);
    area_->addWidget(grid_);
    bodyColumn->addWidget(area_, 1);

    connect(delegate_, &MenuCardDelegate::cardTapped, this, [this](int row) { showItemForm(model_->item(row)); });
    connect(delegate_, &MenuCardDelegate::deleteTapped, this,
            [this](int row) { confirmDeleteItem(model_->item(row)); });
    // A photo that arrives late only needs a repaint; the model and the layout stay as they are.
    connect(photos_, &CardPhotoCache::photoReady, grid_->viewport(), qOverload<>(&QWidget::update));

    pull_ = new PullToRefresh(body, this);
    pull_->setObjectName(names::refresh);
    pull_->watch(emptyScroll);
    pull_->watch(grid_);
    pull_->setOnRefresh([container = &watcher_->container()]() -> QCoro::Task<> {
        // The pull's Result is not looked at here: both lists are reloaded whether the sync
        // finished or reported a failure, so the screen shows whatever is stored by then.
        auto pulled = container->read(menuCloudPullProvider)();
        co_await pulled;
        container->notifier(categoriesProvider).reload();
        container->notifier(menuItemsProvider).reload();
    });
    column->addWidget(pull_, 1);

    // Not part of any layout: it floats over the grid, and resizeEvent() gives it its place and
    // keeps it on top.
    addItem_ = AppButton::primary(QStringLiteral("+"), [this] { addItemTapped(); }, this);
    addItem_->setObjectName(names::addItem);
    addItem_->setToolTip(QStringLiteral("Add Item"));
    addItem_->setButtonWidth(56);
    addItem_->raise();

    // Must stay last: refresh() uses the chip holder, the hint, the empty labels, the model and
    // the stacked area without checking that they exist.
    watcher_->rebuild();
}

MenuScreen::~MenuScreen() = default;

void MenuScreen::refresh() {
    const Categories &categories = watcher_->watch(categoriesProvider);
    const MenuItems &shown = watcher_->watch(filteredMenuItemsProvider);
    const std::optional<QString> &selected = watcher_->watch(selectedCategoryProvider);
    // Taken from the unfiltered list, so the number on the "All" chip does not shrink while a
    // search or a category narrows the grid.
    const int all = int(watcher_->watch(menuItemsProvider).size());
    shownCategories_ = categories;

    rebuildChips(categories, all, selected);
    hint_->setVisible(!categories.empty());

    const EmptyMenuTexts texts = emptyMenuTexts(!categories.empty());
    emptyTitle_->setText(texts.title);
    emptyHint_->setText(texts.hint);
    model_->setItems(shown, categories, [](double amount) { return PriceText::format(amount); },
                     [](const QString &path) { return FileExistsCache::shared().exists(path); });
    // The page numbers follow the order of the addWidget calls in the constructor: 0 is the empty
    // state, 1 the grid.
    area_->setCurrentIndex(shown.empty() ? 0 : 1);
}

void MenuScreen::rebuildChips(const Categories &categories, int allCount, const std::optional<QString> &selected) {
    const MenuItemRepository repository = watcher_->read(menuItemRepositoryProvider);
    // The result has "All" at index 0 and categories[i - 1] at index i; the long presses below
    // rely on that offset.
    const std::vector<CategoryChip> chips = categoryChips(
        categories, allCount, selected, [&](const QString &id) { return repository.countByCategory(id); });
    // The strip is made again only when its chips or the categories behind them change; a new
    // selection is marked in place.
    QStringList shape;
    // The label carries emoji, name and count, so a count going from 4 to 5 makes a new strip,
    // while a changed selection leaves the shape equal. The categories are compared as well
    // because the long presses hold copies of them, and an edit that the label does not show would
    // leave those copies stale.
    for (const CategoryChip &chip : chips) shape << chip.categoryId.value_or(QString()) + QLatin1Char('|') + chip.label;
    if (chips_ && shape == chipsShape_ && categories == chipCategories_) {
        const auto at = std::find_if(chips.begin(), chips.end(), [](const CategoryChip &c) { return c.selected; });
        // No chip is selected when the chosen category is gone from the list; "All" is marked
        // then.
        const int index = at == chips.end() ? 0 : int(at - chips.begin());
        if (chips_->selectedIndex() != index) chips_->chip(index)->setChecked(true);
        return;
    }
    chipsShape_ = shape;
    chipCategories_ = categories;
    const int scroll = chips_ ? chips_->horizontalScrollBar()->value() : 0;
    if (chips_) {
        // The old strip may be the one whose signal is running: let it go after that.
        chips_->hide();
        chips_->deleteLater();
    }
    chips_ = new ChipRow(this);
    chips_->setObjectName(names::categories);
    for (std::size_t i = 0; i < chips.size(); ++i) {
        Chip *chip = chips_->addChip(chips[i].label);
        chip->setObjectName(QStringLiteral("menu.category.%1").arg(chips[i].categoryId.value_or(QStringLiteral("all"))));
        if (chips[i].selected) chip->setChecked(true);
        // "All" stands for no category, so it gets no long press. The category is copied because
        // the press comes long after this call's reference has ended, and the filter is the chip's
        // child, so it goes when the strip goes.
        if (i > 0) {
            const Category category = categories[i - 1];
            new LongPress(chip, [this, category] { showCategoryDialog(category); });
        }
    }
    if (std::none_of(chips.begin(), chips.end(), [](const CategoryChip &c) { return c.selected; }))
        chips_->chip(0)->setChecked(true);
    // Connected only after the initial chip is checked, so that marking it cannot be taken for a
    // tap. The chips are captured by value, since the index counts within this very strip, and the
    // current selection is read at the time of the tap.
    connect(chips_, &ChipRow::selected, this, [this, chips](int index) {
        const auto &current = watcher_->read(selectedCategoryProvider);
        watcher_->notifier(selectedCategoryProvider).setState(selectionAfterTap(current, chips[std::size_t(index)].categoryId));
    });
    chips_->horizontalScrollBar()->setValue(scroll);
    chipHolder_->addWidget(chips_);
}

void MenuScreen::layoutGrid() {
    const int available = grid_->viewport()->width() - 1;
    // Rounding up gives the fewest columns that keep cards at 200 or less. With 800 available, 800
    // / 212 = 3.8 makes 4 columns, each card 800 / 4 - 12 = 188 wide and 261 high. A viewport not
    // yet sized gives zero columns, which the lower bound of 1 keeps out of the division below.
    const int columns = std::max(1, int(std::ceil(double(available) / double(kMaxCardWidth + kSpacing))));
    const int width = std::max(80, std::min(kMaxCardWidth, available / columns - kSpacing));
    const QSize card(width, int(width / kCardRatio));
    // Both resizeEvent() and the viewport's resize lead here, so an unchanged size ends early
    // instead of laying out the whole grid again.
    if (card == delegate_->cardSize()) return;
    delegate_->setCardSize(card);
    grid_->doItemsLayout();
}

bool MenuScreen::eventFilter(QObject *watched, QEvent *event) {
    // The viewport can change width while the screen does not, for instance when the scroll bar
    // appears. The event is only observed and still reaches the viewport.
    if (watched == grid_->viewport() && event->type() == QEvent::Resize) layoutGrid();
    return QWidget::eventFilter(watched, event);
}

void MenuScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutGrid();
    const QSize fab = addItem_->sizeHint();
    // Sixteen pixels from the right and bottom edges: a 56 by 56 button on an 800 by 600 screen
    // goes to 728, 528.
    addItem_->setGeometry(width() - fab.width() - 16, height() - fab.height() - 16, fab.width(), fab.height());
    addItem_->raise();
}

void MenuScreen::addItemTapped() {
    // The item form is handed these categories to choose from, so without one it is not opened.
    if (shownCategories_.empty()) {
        showMenuMessage(this, QStringLiteral("Add a category first"));
        return;
    }
    showItemForm(std::nullopt);
}

// With a category the dialog edits it, with none it adds one. Its delete request comes back to
// confirmDeleteCategory(), so the question is asked in one place.
void MenuScreen::showCategoryDialog(const std::optional<Category> &category) {
    CategoryDialog::open(this, category, [this](const Category &c) { confirmDeleteCategory(c); }, watcher_->container());
}

void MenuScreen::showItemForm(const std::optional<MenuItem> &item) {
    // The form gets the categories as of the last refresh() and shares ownership of the picker.
    // Its delete request takes the same way as the delete on a card.
    ItemFormSheet::open(this, item, shownCategories_, picker_, [this](const MenuItem &m) { confirmDeleteItem(m); },
                        watcher_->container());
}

void MenuScreen::confirmDeleteItem(const MenuItem &item) {
    // The item is captured by value: the answer comes later, when the caller's reference may no
    // longer be valid.
    widgets::start(this, menuLog.tag(), [this, item]() -> QCoro::Task<> {
        // Named, not temporaries of the awaited expression: GCC 12 may destroy those twice.
        const ConfirmText text{QStringLiteral("Delete Item"), deleteItemText(item.name), QStringLiteral("Delete"),
                               QStringLiteral("Cancel"), true};
        auto asked = widgets::bound(this, showConfirmDialog(this, text));
        const bool confirmed = co_await asked;
        if (!confirmed) co_return;
        runMenuOperation(this, watcher_->notifier(menuItemsProvider).remove(item.id),
                         QStringLiteral("Could not delete the item"));
    });
}

void MenuScreen::confirmDeleteCategory(const Category &category) {
    widgets::start(this, menuLog.tag(), [this, category]() -> QCoro::Task<> {
        // Counted when the question is asked, so that the text tells how many items the delete
        // concerns.
        const int count = watcher_->read(menuItemRepositoryProvider).countByCategory(category.id);
        const ConfirmText text{QStringLiteral("Delete Category"), deleteCategoryText(category.name, count),
                               QStringLiteral("Delete"), QStringLiteral("Cancel"), true};
        auto asked = widgets::bound(this, showConfirmDialog(this, text));
        const bool confirmed = co_await asked;
        if (!confirmed) co_return;
        state::ProviderContainer *container = &watcher_->container();
        // Back to "All" before the delete starts, so the grid is not left filtering by a category
        // that no longer exists.
        container->notifier(selectedCategoryProvider).setState(std::nullopt);
        runMenuOperation(this, deleteCategoryThenReload(container, category.id),
                         QStringLiteral("Could not delete the category"));
    });
}

// Static, with its arguments held by value, so it touches nothing of the screen once it runs.
QCoro::Task<> MenuScreen::deleteCategoryThenReload(state::ProviderContainer *container, QString categoryId) {
    auto removed = container->notifier(categoriesProvider).remove(categoryId);
    co_await removed;
    // Only after the removal has ended, since an earlier reload would still read the category's
    // items as active. If the removal throws, this is not reached.
    container->notifier(menuItemsProvider).reload();
}

}  // namespace features::menu
