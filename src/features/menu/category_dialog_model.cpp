/*
 * Holds the category dialog's rules apart from its widgets. openCategoryDialog() fills a state
 * from a category or from the defaults, addInstruction() changes it while the dialog is open, and
 * categorySave() turns it into the values to store, without changing it. The remaining functions
 * make the icon and station lists and the texts shown.
 */
#include "features/menu/category_dialog_model.h"
#include "core/utils/number_format.h"

#include <QRegularExpression>

#include <algorithm>

namespace features::menu {

const QStringList &categoryIconChoices() {
    // Split at single blanks: two in a row, or one at the end, would add an empty choice.
    static const QStringList icons = QString::fromUtf8("🔥 🍛 🍚 🍜 🍕 🍔 🌮 🥗 🥩 🍗 🐟 🦐 🥚 🧀 🫚 🥪 🍝 🍲 🍱 🥞 🥐 🥤 ☕ 🍵 🍹 🥛 🍦 🍰 🍫 🍨")
                                         .split(QLatin1Char(' '));
    return icons;
}

QStringList knownStationsOf(const std::vector<Category> &categories) {
    QStringList out;
    for (const Category &c : categories) {
        const QString station = c.counter.value_or(QString()).trimmed();
        if (!station.isEmpty() && !out.contains(station)) out << station;
    }
    std::sort(out.begin(), out.end());
    return out;
}

CategoryDialogState openCategoryDialog(const std::optional<Category> &category,
                                       const std::vector<Category> &activeCategories) {
    CategoryDialogState s;
    s.editing = category;
    s.knownStations = knownStationsOf(activeCategories);
    if (category) {
        s.name = category->name;
        // A category without a station and one with an empty station both open with an empty
        // field.
        s.station = category->counter.value_or(QString());
        s.icon = category->emoji;
        s.instructions = category->instructions;
    }
    return s;
}

void addInstruction(CategoryDialogState &state) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString text = state.instruction;
    // Commas go first, so the blanks they leave are merged by the next step: "No sugar , less ice"
    // becomes "No sugar less ice".
    text.replace(QLatin1Char(','), QLatin1Char(' '));
    text.replace(spaces, QStringLiteral(" "));
    text = text.trimmed();
    // Cleared before both early returns, so refused text leaves the field as well.
    state.instruction.clear();
    if (text.isEmpty()) return;
    for (const QString &existing : state.instructions) {
        if (existing.compare(text, Qt::CaseInsensitive) == 0) return;
    }
    state.instructions << text;
}

QString categoryPreview(const CategoryDialogState &state) {
    return state.icon + QStringLiteral("  ") + (state.name.isEmpty() ? QStringLiteral("Category") : state.name);
}

std::optional<CategorySave> categorySave(const CategoryDialogState &state) {
    const QString name = state.name.trimmed();
    if (name.isEmpty()) return std::nullopt;
    const QString station = state.station.trimmed().toUpper();
    // " juice " is stored as "JUICE". A blank station becomes none only while adding; while
    // editing it stays "", which keeps a cleared station apart from one that was never given.
    std::optional<QString> counter = station;
    if (station.isEmpty() && state.adding()) counter.reset();
    return CategorySave{name, state.icon, counter, state.instructions};
}

QString deleteCategoryText(const QString &name, int itemCount) {
    QString text = QStringLiteral("Delete \"%1\"?").arg(name);
    if (itemCount >= 1) text += QStringLiteral("\n\n%1 will be deactivated.").arg(fmt::counted(itemCount, QStringLiteral("item"), QStringLiteral("items")));
    return text;
}

QString deleteItemText(const QString &name) {
    return QStringLiteral("Delete \"%1\"? This cannot be undone.").arg(name);
}

}  // namespace features::menu
