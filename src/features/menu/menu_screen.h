#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/menu/menu_live_sync.h"
#include "features/menu/menu_notifiers.h"

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

namespace features::menu {

class CardPhotoCache;
class MenuCardDelegate;
class MenuGridModel;
class PhotoPicker;

// The owner's menu: the category strip, the search, the grid of item cards, and the way into
// the category dialog, the item form and the delete confirmations.
class MenuScreen : public QWidget {
    Q_OBJECT
public:
    // `picker` chooses photos for the item form (the desktop's file dialog when none).
    explicit MenuScreen(state::ProviderContainer &container, QWidget *parent = nullptr,
                        std::shared_ptr<PhotoPicker> picker = nullptr);
    ~MenuScreen() override;

    void showCategoryDialog(const std::optional<Category> &category);
    void showItemForm(const std::optional<MenuItem> &item);
    void confirmDeleteItem(const MenuItem &item);
    void confirmDeleteCategory(const Category &category);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void rebuildChips(const Categories &categories, int allCount, const std::optional<QString> &selected);
    void layoutGrid();
    void addItemTapped();
    // The category delete, then the reload of the items it deactivated.
    static QCoro::Task<> deleteCategoryThenReload(state::ProviderContainer *container, QString categoryId);

    state::ProviderWatcher *watcher_;
    std::shared_ptr<PhotoPicker> picker_;
    AppTextField *search_;
    QVBoxLayout *chipHolder_;
    ChipRow *chips_ = nullptr;
    QStringList chipsShape_;      // the chips' categories and labels as made
    Categories chipCategories_;  // what their long presses open
    QLabel *hint_;
    QStackedWidget *area_;
    QLabel *emptyTitle_;
    QLabel *emptyHint_;
    QListView *grid_;
    CardPhotoCache *photos_;
    MenuGridModel *model_;
    MenuCardDelegate *delegate_;
    PullToRefresh *pull_;
    AppButton *addItem_;
    Categories shownCategories_;
    // Edits from other devices reach this menu while it is open, not only on the counter.
    MenuLiveSyncListeners menuSync_;
};

}  // namespace features::menu
