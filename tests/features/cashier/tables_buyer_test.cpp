// The company buyer: the tax number by region, what the UAE field keeps, SAVE and the result.
#include "features/cashier/tables/company_buyer_dialog.h"
#include "features/cashier/tables/company_buyer_model.h"
#include "features/cashier/tables/object_names.h"

#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/overlay_host.h"
#include "support/test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace features::cashier;
namespace names = features::cashier::names;

// Checks the buyer record at two levels: the plain rule functions, which take the region as a flag
// and need no window, and the dialog, driven by key events and clicks. The dialog tests start a
// coroutine, drain the event loop so the dialog exists, and look up its parts by object name. The
// answer lands in a shared optional, which may be read only after the loop has been drained again.
TEST(CompanyBuyerRules, TaxNumberByRegion) {
    struct Case {
        QString trn;
        bool uae;
        bool valid;
        // nullopt means no message, not a valid number: an empty or blank entry is invalid and
        // still has no error.
        std::optional<QString> error;
    } cases[] = {
        {"12345678901234", true, false, "TRN must be exactly 15 digits"},
        {"123456789012345", true, true, std::nullopt},
        {" 123456789012345 ", true, true, std::nullopt},
        {"1234567890123456", true, false, "TRN must be exactly 15 digits"},
        {"12345678901234A", true, false, "TRN must be exactly 15 digits"},
        {"", true, false, std::nullopt},
        {"   ", false, false, std::nullopt},
        {"29ABCDE", false, false, "Enter a valid tax id"},
        {"29ABCDE1", false, true, std::nullopt},
        {"  29ABCDE  ", false, false, "Enter a valid tax id"},
    };
    // Both functions run on the same row because they may disagree. Length counts after trimming:
    // "  29ABCDE  " has 11 characters but 7 once trimmed, so it fails like "29ABCDE", while
    // "29ABCDE1" with 8 passes.
    for (const auto &c : cases) {
        EXPECT_EQ(trnValid(c.trn, c.uae), c.valid) << c.trn.toStdString();
        EXPECT_EQ(trnError(c.trn, c.uae), c.error) << c.trn.toStdString();
    }
    // The number is valid in both calls, so only the name decides, and a blank one blocks saving.
    EXPECT_FALSE(canSaveBuyer("   ", "123456789012345", true));
    EXPECT_TRUE(canSaveBuyer("Acme", "123456789012345", true));
    EXPECT_EQ(trnHint(true), "Company TRN * (15 digits)");
    EXPECT_EQ(trnHint(false), "Tax ID / GSTIN *");
}

TEST(CompanyBuyerRules, UaeFieldKeepsDigitsOnly) {
    EXPECT_EQ(cleanTrnInput("100-234 567/890123"), "100234567890123");
    // Of 19 digits the first 15 stay; the surplus is cut from the end.
    EXPECT_EQ(cleanTrnInput("1234567890123456789"), "123456789012345");
    EXPECT_EQ(cleanTrnInput("TRN: ٣"), "");  // other digits are not 0-9
}

TEST(CompanyBuyerRules, ResultIsTrimmedWithAnEmptyAddress) {
    // The arguments run name, number, address, while B2bInfo starts with the address. Swapping two
    // of them would still compile, as they are all text.
    const B2bInfo buyer = buyerResult("  Acme LLC ", " 123456789012345 ", "   ");
    EXPECT_EQ(buyer, (B2bInfo{"", "Acme LLC", "123456789012345"}));
}

// isVisible() is true only if the parents are shown too, so this needs a shown window. A hidden
// label that still holds its text does not count.
bool shows(QWidget *within, const QString &text) {
    for (QLabel *label : within->findChildren<QLabel *>())
        if (label->text() == text && label->isVisible()) return true;
    return false;
}

class BuyerDialogTest : public ::testing::Test {
protected:
    BuyerDialogTest() {
        window.resize(1000, 700);
        window.show();
    }
    template <typename W>
    W *find(const QString &name) {
        return window.findChild<W *>(name);
    }
    QWidget window;
};

TEST_F(BuyerDialogTest, UaeTypingAndPastingAndSave) {
    // The outer optional tells whether the dialog has answered, the inner one whether it gave a
    // buyer. The coroutine takes the pointer by value, so its frame shares ownership of the result
    // while it waits.
    auto result = std::make_shared<std::optional<std::optional<B2bInfo>>>();
    [](QWidget *w, auto out) -> QCoro::Task<> {
        auto asking = showCompanyBuyerDialog(w, B2bInfo{"Dubai", "Old Co", "111"}, true);
        *out = co_await std::move(asking);
    }(&window, result);
    testing_support::drainEvents();
    auto *name = find<AppTextField>(names::kCompanyBuyerName);
    auto *trn = find<AppTextField>(names::kCompanyBuyerTrn);
    auto *save = find<AppButton>(names::kCompanyBuyerSave);
    ASSERT_TRUE(name && trn && save);
    EXPECT_EQ(name->text(), "Old Co");  // opened with the record held
    // The held number "111" is too short, so SAVE starts disabled although the name is filled.
    EXPECT_FALSE(save->isEnabled());

    trn->field()->clear();
    QTest::keyClicks(trn->field(), "12345678901234");
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(shows(trn, "TRN must be exactly 15 digits"));
    QTest::keyClicks(trn->field(), "56");  // the 16th digit is not taken
    EXPECT_EQ(trn->text(), "123456789012345");
    EXPECT_TRUE(save->isEnabled());
    EXPECT_FALSE(shows(trn, "TRN must be exactly 15 digits"));

    trn->field()->clear();
    // insert() delivers the text in one piece, unlike key clicks. Its 17 digits lose the
    // separators and then the final 99.
    trn->field()->insert("100-234 567 890 123 99");  // a paste
    EXPECT_EQ(trn->text(), "100234567890123");

    name->setText("   ");
    EXPECT_FALSE(save->isEnabled());
    name->setText("  Acme LLC ");
    find<AppTextField>(names::kCompanyBuyerAddress)->setText("  ");
    save->click();
    // The waiting coroutine gets its chance to resume and store the answer here, before the result
    // is read.
    testing_support::drainEvents();
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ(**result, (B2bInfo{"", "Acme LLC", "100234567890123"}));
}

TEST_F(BuyerDialogTest, CancelAnswersNothing) {
    auto result = std::make_shared<std::optional<std::optional<B2bInfo>>>();
    [](QWidget *w, auto out) -> QCoro::Task<> {
        auto asking = showCompanyBuyerDialog(w, std::nullopt, false);
        *out = co_await std::move(asking);
    }(&window, result);
    testing_support::drainEvents();
    auto *trn = find<AppTextField>(names::kCompanyBuyerTrn);
    QTest::keyClicks(trn->field(), "29AB-x");  // any text elsewhere
    EXPECT_EQ(trn->text(), "29AB-x");
    find<AppButton>(names::kCompanyBuyerCancel)->click();
    testing_support::drainEvents();
    ASSERT_TRUE(result->has_value());
    // The outer optional is set and the inner one is empty: the dialog was answered, without a
    // buyer.
    EXPECT_FALSE(result->value());
}

}  // namespace
