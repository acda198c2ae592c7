#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/widgets_fwd.h"
#include "features/menu/category_dialog_model.h"
#include "features/menu/menu_notifiers.h"

#include <functional>
#include <optional>

namespace features::menu {

// Adds a category or changes one: name, station, kitchen instructions and icon.
class CategoryDialog : public DialogRoute {
    Q_OBJECT
public:
    using OnDelete = std::function<void(const Category &)>;

    CategoryDialog(const std::optional<Category> &category, const Categories &activeCategories, OnDelete onDelete,
                   state::ProviderContainer &container);

    // Opens the dialog over the window of `from`; returns at once.
    static CategoryDialog *open(QWidget *from, const std::optional<Category> &category, OnDelete onDelete,
                                state::ProviderContainer &container);

    const CategoryDialogState &state() const { return state_; }

private:
    void redraw();
    void redrawInstructions();
    void save();

    CategoryDialogState state_;
    OnDelete onDelete_;
    state::ProviderContainer &container_;
    AppTextField *name_;
    AppTextField *station_;
    AppTextField *instruction_;
    FlowLayout *instructionChips_;
    QStringList shownInstructions_;  // the chips shown, made again only when these change
    QWidget *instructionBox_;
    std::vector<QPushButton *> icons_;
    QLabel *preview_;
};

}  // namespace features::menu
