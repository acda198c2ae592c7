#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "features/menu/item_form_state.h"
#include "features/menu/menu_notifiers.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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
                               std::shared_ptr<PhotoPicker> picker, OnDelete onDelete,
                               state::ProviderContainer &container);

    const ItemFormState &form() const { return *form_; }
    ~ItemFormSheet() override;

private:
    // The chips of one pick list, made again only when the items to pick from change.
    struct ChoiceChips {
        QWidget *box = nullptr;
        QStringList shown;
        std::vector<std::pair<QString, Chip *>> chips;
    };

    // The form's sections, top to bottom; each is built once and then set in place by redraw().
    AppTextField *textField(QVBoxLayout *column, const QString &label, const QString &hint, const QString &text,
                            const char *name, std::function<void(const QString &)> onText);
    AppTextField *buildNames(QVBoxLayout *column, QWidget *content);
    void buildStation(QVBoxLayout *column, QWidget *content);
    void buildPrices(QVBoxLayout *column, QWidget *content);
    void buildOptions(QVBoxLayout *column, QWidget *content);
    void buildSuggestions(QVBoxLayout *column, QWidget *content);
    void buildKindAndMeals(QVBoxLayout *column, QWidget *content);
    void buildAvailability(QVBoxLayout *column, QWidget *content);
    void buildActions(QVBoxLayout *column, QWidget *content);
    // A switch of one of the form's flags added to `column`: a toggle writes the flag and, when
    // `redraws`, draws the form again.
    void addFlagSwitch(QVBoxLayout *column, const QString &label, bool ItemFormState::*flag, const char *name,
                       QWidget *content, bool redraws = true);
    // A variation or add-on row: name, dine and parcel price (hints and texts in that order).
    QWidget *priceRow(QWidget *section, const QString &id, const std::array<QString, 3> &hints,
                      const std::array<QHash<QString, QString> *, 3> &texts, const QString &prefix,
                      std::function<void()> onRemove, const QString &key);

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
    QStringList shownStations_;
    QWidget *variations_;
    QLabel *variationsNote_;
    QWidget *addOns_;
    // A row per variation and add-on id, kept while the id stays, so a typed field survives.
    std::unique_ptr<widgets::KeyedRows<QString, QString>> variationRows_;
    std::unique_ptr<widgets::KeyedRows<QString, QString>> addOnRows_;
    ChoiceChips combo_;
    QLabel *comboPrompt_;
    ChoiceChips suggestions_;
    QLabel *suggestionPrompt_;
    QLabel *upsellLine_;
    QWidget *meals_;
    std::vector<std::pair<QString, Chip *>> mealChips_;
    QLabel *availableLine_;
    QLabel *stockLine_;
    AppTextField *stock_;
    AppButton *saveButton_;
    AppTextField *station_;
};

}  // namespace features::menu
