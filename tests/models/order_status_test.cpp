/*
 * Fixes the text forms of order statuses and the naming rules of order channels. A status goes out
 * through its name and comes back through fromName, with pending as the answer to unknown text. A
 * partner's channel id leads to a label and to a settlement method, and the method must lead back
 * to the same id.
 */
#include "models/order_status.h"

#include <gtest/gtest.h>

namespace {

TEST(OrderStatusTest, NamesRoundTripAndUnknownNamesReadAsPending) {
    // Walks the enum by number, so it relies on values running without gaps from 0 and on
    // cancelled being the last; a status added after it would not be visited.
    for (int i = 0; i <= static_cast<int>(OrderStatus::cancelled); ++i) {
        const auto status = static_cast<OrderStatus>(i);
        EXPECT_EQ(OrderStatusExt::fromName(OrderStatusExt::name(status)), status) << i;
        EXPECT_FALSE(OrderStatusExt::label(status).isEmpty()) << "every status is shown by a name of its own: " << i;
    }
    EXPECT_EQ(OrderStatusExt::name(OrderStatus::awaitingPayment), "awaitingPayment");
    EXPECT_EQ(OrderStatusExt::name(OrderStatus::outForDelivery), "outForDelivery");
    EXPECT_EQ(OrderStatusExt::toString(OrderStatus::served), "OrderStatus.served");

    EXPECT_EQ(OrderStatusExt::fromName("outForDelivery"), OrderStatus::outForDelivery);
    // Names are matched exactly, without trimming or case folding. The prefixed form that toString
    // produces is not accepted either.
    for (const char *odd : {"Placed", " placed", "placed ", "", "OrderStatus.placed", "PENDING"})
        EXPECT_EQ(OrderStatusExt::fromName(odd), OrderStatus::pending) << odd;
}

TEST(OrderChannelTest, PartnersInTheirFixedOrder) {
    // The lists are compared element by element, so a changed order fails as well as a missing
    // partner.
    EXPECT_EQ(OrderChannel::aggregators(), QStringList({"talabat", "deliveroo", "careem", "noon", "smiles", "eateasy",
                                                        "instashop", "cari", "munchon"}));
}

TEST(OrderChannelTest, Labels) {
    // Ids are trimmed before the lookup, and an unknown id only gets its first letter capitalised.
    // "Munchon" is not the id "munchon", so it stays as it is and does not become "Munch:On".
    const std::pair<QString, QString> cases[] = {
        {"dineIn", "Dine-In"},
        {"takeaway", "Takeaway"},
        {" talabat ", "Talabat"},
        {"Talabat", "Talabat"},
        {"deliveroo", "Deliveroo"},
        {"eateasy", "EatEasy"},
        {"instashop", "InstaShop"},
        {"munchon", "Munch:On"},
        {"cari", "Cari"},
        {"", ""},
        {"   ", ""},
        {"newPartner", "NewPartner"},
        {"Munchon", "Munchon"},
    };
    for (const auto &[id, want] : cases) EXPECT_EQ(OrderChannel::label(id), want) << id.toStdString();
}

TEST(OrderChannelTest, IsAggregatorComparesTrimmedIdsExactly) {
    EXPECT_TRUE(OrderChannel::isAggregator(QString(" careem ")));
    EXPECT_TRUE(OrderChannel::isAggregator(QString("munchon")));
    // Trimming is the only leniency: the capitalised spelling is not the id.
    EXPECT_FALSE(OrderChannel::isAggregator(QString("Talabat")));
    EXPECT_FALSE(OrderChannel::isAggregator(QString("dineIn")));
    EXPECT_FALSE(OrderChannel::isAggregator(QString()));
    EXPECT_FALSE(OrderChannel::isAggregator(std::nullopt));
}

TEST(OrderChannelTest, SettlementMethodsLeadBackToTheirPartner) {
    // Built from the id and not from the label: "eateasy" becomes "EateasySettlement", although
    // its label is "EatEasy". A blank id leaves the bare suffix, which is not recognised as a
    // settlement.
    EXPECT_EQ(OrderChannel::settlementMethod("eateasy"), "EateasySettlement");
    EXPECT_EQ(OrderChannel::settlementMethod("instashop"), "InstashopSettlement");
    EXPECT_EQ(OrderChannel::settlementMethod("  "), "Settlement");
    EXPECT_FALSE(OrderChannel::isSettlementMethod(OrderChannel::settlementMethod("")));
    for (const QString &id : OrderChannel::aggregators()) {
        const QString method = OrderChannel::settlementMethod(id);
        EXPECT_TRUE(OrderChannel::isSettlementMethod(method)) << method.toStdString();
        EXPECT_EQ(OrderChannel::channelOfSettlement(method), id) << method.toStdString();
    }
}

TEST(OrderChannelTest, SettlementMethodRecognition) {
    struct Case {
        QString method;
        bool isSettlement;
        // Empty when the method names no known partner, even if it still counts as a settlement.
        std::optional<QString> channel;
    };
    // Recognition trims, ignores case and needs at least one character before a closing
    // "Settlement". The word alone fails for want of that character, and "Settlement Talabat"
    // because it does not end with the suffix.
    const Case cases[] = {
        {"TalabatSettlement", true, "talabat"},
        {"talabatsettlement", true, "talabat"},
        {"  TALABATSETTLEMENT  ", true, "talabat"},
        {"Settlement", false, std::nullopt},
        {" Settlement ", false, std::nullopt},
        {"XSettlement", true, std::nullopt},  // 11 characters: a settlement, but of no known partner
        {"UberSettlement", true, std::nullopt},
        {"Cash", false, std::nullopt},
        {"Settlement Talabat", false, std::nullopt},
        {"", false, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(OrderChannel::isSettlementMethod(c.method), c.isSettlement) << c.method.toStdString();
        EXPECT_EQ(OrderChannel::channelOfSettlement(c.method), c.channel) << c.method.toStdString();
    }
}

}  // namespace
