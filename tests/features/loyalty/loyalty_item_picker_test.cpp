/*
 * Opens the item picker over a real window, clicks its buttons by object name and checks what the
 * awaiting coroutine receives. Each test starts the coroutine, runs the event loop so the picker
 * appears, clicks, and runs the loop again so the answer gets back. One test covers picking
 * several earning items, the other a search followed by a single tap.
 */
#include "features/loyalty/loyalty_item_picker.h"

#include "core/widgets/app_text_field.h"
#include "core/widgets/overlay_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace features::loyalty;

namespace {

MenuItem item(const QString &id, const QString &name) {
    MenuItem made;
    made.id = id;
    made.name = name;
    return made;
}

class LoyaltyItemPickerTest : public ::testing::Test {
protected:
    LoyaltyItemPickerTest() : window(std::make_unique<QWidget>()) {
        window->resize(1366, 768);
        window->show();
        menu = {item(QStringLiteral("tea"), QStringLiteral("Karak Tea")), item(QStringLiteral("cof"), QStringLiteral("Coffee")),
                item(QStringLiteral("sam"), QStringLiteral("Samosa"))};
    }
    // Gives null when the overlay on top is not an item picker. The two lookups below dereference
    // the result, so they may be used only while a picker is open.
    LoyaltyItemPicker *picker() { return qobject_cast<LoyaltyItemPicker *>(OverlayHost::of(window.get())->top()); }
    QAbstractButton *row(const QString &id) {
        return picker()->findChild<QAbstractButton *>(QStringLiteral("loyaltyPicker.item.") + id);
    }
    QAbstractButton *button(const QString &name) { return picker()->findChild<QAbstractButton *>(name); }
    static void settle() { QCoreApplication::processEvents(); }

    std::unique_ptr<QWidget> window;
    std::vector<MenuItem> menu;
};

TEST_F(LoyaltyItemPickerTest, doneAnswersTheEarningItemsInTheOrderOfPickingAndCancelKeepsNothing) {
    // Two levels: the outer optional says whether the coroutine has finished, the inner one tells
    // a confirmed list from a cancel.
    std::optional<std::optional<QStringList>> answer;
    const QStringList picked{QStringLiteral("sam")};  // no literal inside the coroutine: GCC 12 trips on it
    // The coroutine works through the lambda's reference captures after it suspends, so the lambda
    // and the locals it captures must outlive the task.
    auto run = [&]() -> QCoro::Task<> { answer = co_await pickEarnItems(window.get(), menu, picked); };
    QCoro::Task<> task = run();
    settle();
    ASSERT_NE(picker(), nullptr);
    EXPECT_TRUE(row(QStringLiteral("sam"))->isChecked());
    row(QStringLiteral("tea"))->click();
    row(QStringLiteral("cof"))->click();
    // This row was picked on opening, so the click removes it. What remains is tea, then coffee,
    // in the order of the clicks.
    row(QStringLiteral("sam"))->click();  // unpicked
    button(QStringLiteral("loyaltyPicker.done"))->click();
    settle();
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ(**answer, (QStringList{QStringLiteral("tea"), QStringLiteral("cof")}));

    // Cleared so that the next check sees the second run's answer and not the one left by the
    // first.
    answer.reset();
    QCoro::Task<> again = run();
    settle();
    row(QStringLiteral("tea"))->click();
    button(QStringLiteral("loyaltyPicker.cancel"))->click();
    settle();
    ASSERT_TRUE(answer.has_value());
    // Tea was picked before the cancel, yet no list comes back, not even an empty one.
    EXPECT_FALSE(answer->has_value());
}

TEST_F(LoyaltyItemPickerTest, searchFiltersByNameAndATapPicksTheReward) {
    std::optional<std::optional<QString>> answer;
    auto run = [&]() -> QCoro::Task<> { answer = co_await pickReward(window.get(), menu, std::nullopt); };
    QCoro::Task<> task = run();
    settle();
    ASSERT_NE(picker(), nullptr);
    // The blanks around the text and its capitals must not matter: this has to match "Samosa".
    picker()->findChild<AppTextField *>(QStringLiteral("loyaltyPicker.search"))->setText(QStringLiteral("  SAM "));
    settle();
    // A row that does not match is gone from the picker, not merely disabled.
    EXPECT_EQ(row(QStringLiteral("tea")), nullptr);
    ASSERT_NE(row(QStringLiteral("sam")), nullptr);
    // Picking a reward has no done button; the tap on a row is itself the answer.
    EXPECT_EQ(button(QStringLiteral("loyaltyPicker.done")), nullptr);
    row(QStringLiteral("sam"))->click();
    settle();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, std::optional<QString>(QStringLiteral("sam")));
}

}  // namespace
