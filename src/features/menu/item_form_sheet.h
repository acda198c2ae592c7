#pragma once

#include "features/menu/item_form_state.h"
#include "features/menu/menu_notifiers.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppButton;
class AppTextField;
class QCheckBox;
class QComboBox;
class QLabel;
class QVBoxLayout;

namespace state {
class ProviderContainer;
}

namespace features::menu {

class PhotoPicker;

// The item form: every field of a menu item the owner controls, its sizes, extras, combo,
// suggestions, meal times, station, photo and online prices; saved through the menu state.
class ItemFormSheet : public QWidget {
    Q_OBJECT
public:
    using OnDelete = std::function<void(const MenuItem &)>;

    ItemFormSheet(std::shared_ptr<ItemFormState> form, Categories categories, std::shared_ptr<PhotoPicker> picker,
                  OnDelete onDelete, state::ProviderContainer &container);

    // Opens the form in a sheet over the window of `from`; returns at once.
    static ItemFormSheet *open(QWidget *from, const std::optional<MenuItem> &item, const Categories &categories,
                               std::shared_ptr<PhotoPicker> picker, OnDelete onDelete);

    const ItemFormState &form() const { return *form_; }

private:
    void redraw();
    void redrawPhoto();
    void redrawStation();
    void redrawRows();
    void redrawChoices();
    void redrawMeals();
    void closeSheet();
    void pickPhoto();
    void openOnlinePrices();
    void save();

    std::shared_ptr<ItemFormState> form_;
    Categories categories_;
    std::shared_ptr<PhotoPicker> picker_;
    OnDelete onDelete_;
    state::ProviderContainer &container_;

    QWidget *photoBox_;
    QLabel *stationHint_;
    QWidget *stationChips_;
    QLabel *onlineSummary_ = nullptr;
    QComboBox *category_;
    QWidget *variations_;
    QWidget *addOns_;
    QWidget *comboChips_;
    QLabel *comboPrompt_;
    QWidget *suggestionChips_;
    QLabel *suggestionPrompt_;
    QLabel *upsellLine_;
    QWidget *meals_;
    QLabel *availableLine_;
    QLabel *stockLine_;
    AppTextField *stock_;
    AppButton *saveButton_;
    AppTextField *station_;
};

}  // namespace features::menu
