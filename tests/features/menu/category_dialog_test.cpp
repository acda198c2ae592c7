// The category dialog and the menu screen's pure rules.
#include "features/menu/category_dialog_model.h"
#include "features/menu/menu_screen_model.h"

#include "menu_records.h"

#include <gtest/gtest.h>

namespace {

using namespace features::menu;
using menu_testing::category;

// Each case starts from the list "Less salt" plus one typed text. The comma is dropped rather than
// splitting the text into two entries, runs of spaces and tabs shrink to one space, and a text
// that equals a stored entry in another letter case adds nothing.
TEST(CategoryDialog, InstructionAddCases) {
    struct Case {
        QString typed;
        QStringList after;
    } cases[] = {
        {"No sugar, less ice", {"Less salt", "No sugar less ice"}},
        {"  extra   spicy \t now ", {"Less salt", "extra spicy now"}},
        {"LESS SALT", {"Less salt"}},
        {" , ", {"Less salt"}},
        {"", {"Less salt"}},
    };
    for (const Case &c : cases) {
        CategoryDialogState s;
        s.instructions = {"Less salt"};
        s.instruction = c.typed;
        addInstruction(s);
        EXPECT_EQ(s.instructions, c.after) << c.typed.toStdString();
        // The field is emptied in every case, also when the list stays as it was, as for " , " or
        // the repeated "LESS SALT".
        EXPECT_TRUE(s.instruction.isEmpty());
    }
}

TEST(CategoryDialog, KnownStationsKeepLetterCaseAndSortByCode) {
    const std::vector<Category> cats{category("1", "A", QString("TEA")), category("2", "B", QString(" tea ")),
                                     category("3", "C", QString("JUICE")), category("4", "D", QString("  "))};
    // Trimming turns " tea " into "tea", and the blank station of category 4 drops out. "TEA" and
    // "tea" stay two entries, and capitals come before small letters because the order goes by
    // character code: J is 74, T is 84, t is 116.
    EXPECT_EQ(knownStationsOf(cats), (QStringList{"JUICE", "TEA", "tea"}));
}

TEST(CategoryDialog, SaveRules) {
    CategoryDialogState adding = openCategoryDialog(std::nullopt, {});
    EXPECT_EQ(adding.icon, "🔥");
    EXPECT_EQ(categoryPreview(adding), "🔥  Category");
    EXPECT_FALSE(categorySave(adding)) << "an empty name saves nothing";
    adding.name = "  Biryani ";
    adding.station = "  ";
    EXPECT_EQ(categorySave(adding)->counter, std::nullopt) << "a new category's blank station is none";
    EXPECT_EQ(categorySave(adding)->name, "Biryani");

    Category old = category("c1", "Tea", QString("BAR"));
    // The default emoji is not among the choices, so the dialog opens with an icon that no choice
    // matches. Saving must still hand it back unchanged, or editing only the station would alter
    // the category's icon.
    old.emoji = Category::defaultEmoji();
    CategoryDialogState editing = openCategoryDialog(old, {old});
    EXPECT_FALSE(categoryIconChoices().contains(editing.icon));
    editing.station = " juice bar ";
    EXPECT_EQ(categorySave(editing)->counter, "JUICE BAR");
    EXPECT_EQ(categorySave(editing)->emoji, Category::defaultEmoji());
    editing.station.clear();
    // An optional without a value is not equal to one that holds an empty text, so this check
    // really tells the edited case from the new category above, where the same blank field gives
    // nullopt.
    EXPECT_EQ(categorySave(editing)->counter, QString("")) << "an edited category's blank station is empty";
    EXPECT_EQ(categoryIconChoices().size(), 30);
}

TEST(CategoryDialog, DeleteTexts) {
    EXPECT_EQ(deleteCategoryText("Biryani", 3), "Delete \"Biryani\"?\n\n3 items will be deactivated.");
    EXPECT_EQ(deleteCategoryText("Biryani", 1), "Delete \"Biryani\"?\n\n1 item will be deactivated.");
    EXPECT_EQ(deleteCategoryText("Biryani", 0), "Delete \"Biryani\"?");
    EXPECT_EQ(deleteItemText("Tea"), "Delete \"Tea\"? This cannot be undone.");
}

TEST(MenuScreenModel, ChipsCountsSelectionAndEmptyTexts) {
    const std::vector<Category> cats{category("c1", "Rice"), category("c2", "Tea")};
    // The first chip stands for the whole menu and takes its count from the argument 5. The
    // category chips ask the callback by id, so "c1" shows 3.
    const auto chips = categoryChips(cats, 5, QString("c2"), [](const QString &id) { return id == "c1" ? 3 : 2; });
    ASSERT_EQ(chips.size(), 3u);
    EXPECT_EQ(chips[0].label, "All (5)");
    EXPECT_FALSE(chips[0].selected);
    EXPECT_EQ(chips[1].label, "🍛 Rice (3)");
    EXPECT_TRUE(chips[2].selected);
    // Tapping the selected chip again clears the selection, which gives the same result as tapping
    // the chip for all items, passed here as nullopt.
    EXPECT_EQ(selectionAfterTap(QString("c2"), QString("c2")), std::nullopt);
    EXPECT_EQ(selectionAfterTap(QString("c2"), QString("c1")), QString("c1"));
    EXPECT_EQ(selectionAfterTap(QString("c2"), std::nullopt), std::nullopt);
    EXPECT_EQ(emptyMenuTexts(false).title, "No categories yet");
    EXPECT_EQ(emptyMenuTexts(false).hint, "Tap + icon to add category");
    EXPECT_EQ(emptyMenuTexts(true).title, "No menu items yet");
}

TEST(MenuScreenModel, CardPhotoPlaceholderAndMarks) {
    MenuItem m;
    m.name = "Tea";
    m.categoryId = "gone";
    m.mealTimes = {"Dinner", "Tiffin", "Lunch"};
    m.imagePath = "/missing/tea.jpg";
    const std::vector<Category> cats{category("c1", "Rice")};
    // The file check is handed in, so the test needs no real files. With it answering false, the
    // local path gives no photo, and the unknown category "gone" leaves the default emoji as
    // placeholder.
    auto noFiles = [](const QString &) { return false; };
    MenuCardModel card = menuCardModel(m, categoryOf(m, cats), "₹20", noFiles);
    EXPECT_FALSE(card.photo);
    EXPECT_EQ(card.placeholder, Category::defaultEmoji());
    EXPECT_EQ(card.mealIcons, (QStringList{"moon", "sun", "cloud"}));
    m.categoryId = "c1";
    // A web address becomes the photo although the file check answers false for every path. The
    // placeholder is filled in as well, now from the category that is found.
    m.imagePath = "https://x/tea.jpg";
    card = menuCardModel(m, categoryOf(m, cats), "₹20", noFiles);
    EXPECT_EQ(card.photo, "https://x/tea.jpg");
    EXPECT_EQ(card.placeholder, "🍛");
    m.imagePath = "/here/tea.jpg";
    card = menuCardModel(m, categoryOf(m, cats), "₹20", [](const QString &) { return true; });
    EXPECT_EQ(card.photo, "/here/tea.jpg");
}

}  // namespace
