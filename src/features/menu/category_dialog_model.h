#pragma once

#include "models/menu.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace features::menu {

// The 30 icons a category can take, in their order.
const QStringList &categoryIconChoices();

// The working state of one open category dialog.
struct CategoryDialogState {
    std::optional<Category> editing{};  // none while adding
    QString name{};
    QString station{};
    QString icon = QStringLiteral("🔥");
    QStringList instructions{};
    QString instruction{};  // the instruction field
    QStringList knownStations{};

    bool adding() const { return !editing.has_value(); }
};

CategoryDialogState openCategoryDialog(const std::optional<Category> &category,
                                       const std::vector<Category> &activeCategories);

// The stations of the categories: trimmed, blank ones left out, each text once (letter case
// counting), sorted by character codes.
QStringList knownStationsOf(const std::vector<Category> &categories);

// Adds the instruction field's text (commas and runs of white space made single blanks,
// trimmed) unless it is empty or already there in any letter case; empties the field.
void addInstruction(CategoryDialogState &state);

// "🔥  Biryani", or "<icon>  Category" while the name is empty.
QString categoryPreview(const CategoryDialogState &state);

// What "Create" or "Save" stores: none while the name is blank.
struct CategorySave {
    QString name;
    QString emoji;
    std::optional<QString> counter;  // adding: none when blank; editing: "" when blank
    QStringList instructions;
};
std::optional<CategorySave> categorySave(const CategoryDialogState &state);

// "Delete \"<name>\"?" with the line on the items it deactivates when there are any.
QString deleteCategoryText(const QString &name, int itemCount);
// "Delete \"<name>\"? This cannot be undone."
QString deleteItemText(const QString &name);

}  // namespace features::menu
