/*
 * Checks the rules for naming a custom payment method, where the function returns the message of
 * the first broken rule, or no value if the name is accepted. A table of names covers the rules,
 * and a second test fixes the order of two that overlap.
 */
#include "features/settings/payment_method_names.h"

#include <gtest/gtest.h>

namespace {

TEST(PaymentMethodNames, EachRuleGivesItsMessageInOrder) {
    const QStringList existing{"Zomato Pay", "Voucher"};
    struct Case {
        QString name;
        std::optional<QString> message;
    };
    // Names are trimmed first and matched without case, and the messages quote the trimmed name.
    // The limit is inclusive: 24 characters pass and 25 fail. Partner names match as a whole, so
    // the same letters with a space between them are accepted.
    const Case cases[] = {
        {"", "Type a name"},
        {"   ", "Type a name"},
        {QString(25, 'a'), "Keep it under 24 characters"},
        {QString(24, 'a'), std::nullopt},
        {"  " + QString(24, 'b') + "  ", std::nullopt},  // judged trimmed
        {"Gift/Card", "Use only letters, numbers, spaces and & + - ( )"},
        {"Munch:On", "Use only letters, numbers, spaces and & + - ( )"},
        {"Munch On", std::nullopt},
        {"Bank & Co (old)_+'-", std::nullopt},
        {"Cash", "\"Cash\" is a built-in name"},
        {" not recorded ", "\"not recorded\" is a built-in name"},
        {"MasterCard", "\"MasterCard\" is a built-in name"},
        {"Talabat Settlement", "Names ending in \"Settlement\" are reserved for online partners"},
        {"mySETTLEMENT", "Names ending in \"Settlement\" are reserved for online partners"},
        {"Talabat", "\"Talabat\" is an online partner — record those as channel orders"},
        {"EatEasy", "\"EatEasy\" is an online partner — record those as channel orders"},
        {"munchon", "\"munchon\" is an online partner — record those as channel orders"},
        {"voucher", "\"voucher\" is already in the list"},
        {" Sodexo ", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(customPaymentMethodNameError(c.name, existing), c.message) << c.name.toStdString();
    }
}

TEST(PaymentMethodNames, BuiltInCheckComesBeforeTheListCheck) {
    // The name breaks both rules, and the built-in message must win.
    EXPECT_EQ(customPaymentMethodNameError("UPI", {"UPI"}), "\"UPI\" is a built-in name");
}

}  // namespace
