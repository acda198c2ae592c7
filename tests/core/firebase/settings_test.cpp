/*
 * Checks how FirebaseService::syncSettings spreads one RestaurantSettings over two stored
 * documents, the root and the private security document below it. Each test pushes a variation of
 * sample() through runTask, then reads the documents back with stored() and compares them with
 * what was there before. The push has to merge: fields that belong to other writers must survive
 * it, while the void PIN hash may end up only in the security document. The last tests cover a
 * refused write, a selected business and a session with no owner.
 */
#include "cloud/value/timestamp.h"
#include "gateway_fixture.h"
#include "models/restaurant_settings.h"
#include "support/test_support.h"

using testing_support::runTask;

namespace {

// kSecurity lies below kRoot, so refusing writes under kSecurity still leaves the root itself
// writable.
const QString kRoot = QStringLiteral("restaurants/u1");
const QString kSecurity = QStringLiteral("restaurants/u1/private/security");

// The shared keys of the root document, "voidPinHash" excepted (it is always removed there).
const QStringList kSharedKeys{"restaurantName",
                              "address",
                              "phone",
                              "gstin",
                              "gstPercentage",
                              "numberOfTables",
                              "billPrefix",
                              "billFooter",
                              "paperWidth",
                              "seatsPerTable",
                              "splitKotByStation",
                              "autoPrintKot",
                              "parcelPreBill",
                              "kotPrinterDeviceId",
                              "kitchenDisplayEnabled",
                              "kitchenDisplayEnabledAt",
                              "quickBill",
                              "customExpenseCategories",
                              "upiId",
                              "maxDiscountPercent",
                              "logoUrl",
                              "country",
                              "restaurantLat",
                              "restaurantLng",
                              "deliveryBaseCharge",
                              "deliveryPerKm",
                              "deliveryFreeRadiusKm",
                              "deliveryFlatCharge",
                              "vatInclusive",
                              "restaurantNameAr",
                              "fastAddCashier",
                              "businessHours",
                              "onlineOrderingEnabled",
                              "deliveryOtpRequired",
                              "deliveryUseGps",
                              "ownerWhatsapp",
                              "waShiftCloseReport",
                              "waDayCloseReport",
                              "waTillAutoOpen",
                              "enabledChannels",
                              "channelCommission",
                              "channelCharges",
                              "channelVatMode",
                              "customInventoryCategories",
                              "customPaymentMethods",
                              "loyaltyStampsNeeded",
                              "loyaltyEarnItemIds",
                              "loyaltyRewardItemId",
                              "loyaltyHeadStart",
                              "loyaltyExpiryDays",
                              "loyaltyReceiptQr",
                              "loyaltyScheme",
                              "loyaltyMoneyPerPoint",
                              "loyaltyPointsNeeded",
                              "loyaltyRewardValue",
                              "loyaltyResetAt"};

// Several values here are traps for the push. printerName is not in kSharedKeys, so sending it
// would break the key comparison. 99 and 3 differ from the 40 and 2 that SetUp stores, so an
// overwritten counter shows up at once.
RestaurantSettings sample() {
    RestaurantSettings s;
    s.restaurantName = QStringLiteral("Zerbano");
    s.paperWidth = 58;
    s.printerName = QStringLiteral("EPSON");
    s.lastBillNumberWin = 99;
    s.billingCounters = 3;
    // The padded and the blank entry must reach the root exactly as given; the push neither trims
    // nor drops list items.
    s.customPaymentMethods = {QStringLiteral(" Paytm "), QStringLiteral("")};
    return s;
}

class SettingsPushTest : public GatewayTest {
protected:
    // restaurantName is absent from this seed, so later tests can take its presence in the root as
    // proof that the push wrote there.
    void SetUp() override {
        // An older version left the hash in the root; other writers own the counters.
        put(kRoot, {{"voidPinHash", "old"},
                    {"billingCounters", qlonglong(2)},
                    {"lastBillNumberWin", qlonglong(40)},
                    {"lastDayCloseAt", "2024-03-04T23:40:00.000"},
                    {"ownerName", "Asha"}});
    }
};

TEST_F(SettingsPushTest, RootGetsTheSharedKeysOnly) {
    runTask(FirebaseService::syncSettings(sample()));
    // This is a local copy, so the take() calls below leave the stored document alone. Each take()
    // checks a foreign key and removes it, until only the pushed keys remain for the comparison
    // with kSharedKeys.
    QVariantMap root = *stored(kRoot);
    EXPECT_FALSE(root.contains("voidPinHash"));
    // Keys of other writers stay as they were.
    EXPECT_EQ(root.take("billingCounters"), QVariant(qlonglong(2)));
    EXPECT_EQ(root.take("lastBillNumberWin"), QVariant(qlonglong(40)));
    EXPECT_EQ(root.take("lastDayCloseAt"), QVariant("2024-03-04T23:40:00.000"));
    EXPECT_EQ(root.take("ownerName"), QVariant("Asha"));
    QStringList expected = kSharedKeys;
    // QVariantMap returns its keys in ascending order, so the expected list has to be sorted the
    // same way. The equality works in both directions: a missing key fails, and so does an extra
    // one.
    expected.sort();
    EXPECT_EQ(root.keys(), expected);
    EXPECT_EQ(root.value("paperWidth"), QVariant(qlonglong(58)));
    EXPECT_EQ(root.value("customPaymentMethods"), QVariant(QVariantList{" Paytm ", ""}));
    // Unset values are sent as explicit nulls. A key that was absent would give an invalid
    // QVariant, whose type is not Nullptr, so this also tells null from missing.
    for (const char *nullKey : {"logoUrl", "restaurantLat", "restaurantLng", "loyaltyRewardItemId", "loyaltyResetAt",
                                "kitchenDisplayEnabledAt"}) {
        EXPECT_EQ(root.value(nullKey).typeId(), QMetaType::Nullptr) << nullKey;
    }
}

// The text carries local wall time with milliseconds and no zone suffix: 9:30 on 5 March becomes
// 09:30:00.000.
TEST_F(SettingsPushTest, KitchenDisplayTimeGoesOutAsIsoText) {
    RestaurantSettings s = sample();
    s.kitchenDisplayEnabledAt = DateTime::local(2024, 3, 5, 9, 30);
    runTask(FirebaseService::syncSettings(s));
    EXPECT_EQ(stored(kRoot)->value("kitchenDisplayEnabledAt"), QVariant("2024-03-05T09:30:00.000"));
}

// The optional hash has three outcomes: a value replaces the stored hash, the "removed" case
// deletes the field, and nullopt leaves the document untouched, updatedAt included. In the first
// two, the unrelated "extra" field survives and updatedAt is renewed.
TEST_F(SettingsPushTest, SecurityDocumentFollowsTheHash) {
    struct Case {
        const char *name;
        std::optional<QString> hash;
        std::optional<QVariantMap> expected;  // none: the document as it was
    };
    const Case cases[] = {
        {"hash", QStringLiteral("h1"), QVariantMap{{"voidPinHash", "h1"}, {"extra", "x"}}},
        {"removed", QStringLiteral(""), QVariantMap{{"extra", "x"}}},
        {"never set", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every round runs at its own time, so the stamp expected below belongs to this round's
        // push.
        clock->advance(1000);
        // The document is seeded afresh each round, because the previous push has changed it and
        // every case must start from the "old" hash.
        put(kSecurity, {{"voidPinHash", "old"}, {"extra", "x"}, {"updatedAt", "before"}});
        RestaurantSettings s = sample();
        s.voidPinHash = c.hash;
        runTask(FirebaseService::syncSettings(s));
        QVariantMap security = *stored(kSecurity);
        if (!c.expected) {
            expectSameDocument(security, {{"voidPinHash", "old"}, {"extra", "x"}, {"updatedAt", "before"}});
        } else {
            // updatedAt is checked and taken out first, since the expected maps in the table do
            // not list it.
            EXPECT_EQ(security.take("updatedAt").value<cloud::Timestamp>(), nowStamp());
            expectSameDocument(security, *c.expected);
        }
        // The root is not reseeded between rounds. The first one removes the hash left by SetUp,
        // and the later ones show that no case puts it back.
        EXPECT_FALSE(stored(kRoot)->contains("voidPinHash"));
    }
}

// A hash must be set here, because without one the security document is not written and there
// would be nothing to refuse. The refusal keeps the root from being written and is logged once; it
// does not come out of runTask as an error.
TEST_F(SettingsPushTest, FailedSecurityWriteSkipsTheRoot) {
    refuseWritesUnder(kSecurity);
    RestaurantSettings s = sample();
    s.voidPinHash = QStringLiteral("h1");
    runTask(FirebaseService::syncSettings(s));
    EXPECT_FALSE(stored(kRoot)->contains("restaurantName"));
    EXPECT_EQ(log.lines().filter("syncSettings failed: permission-denied").size(), 1);
}

TEST_F(SettingsPushTest, BusinessScopeWritesUnderTheBusiness) {
    // The padding around the id must be trimmed before it becomes part of the path: " b7 " leads
    // to businesses/b7. The owner's root document then gets no settings.
    session.insert("activeBusinessId", " b7 ");
    runTask(FirebaseService::syncSettings(sample()));
    EXPECT_EQ(stored("restaurants/u1/businesses/b7")->value("restaurantName"), QVariant("Zerbano"));
    EXPECT_FALSE(stored(kRoot)->contains("restaurantName"));
}

TEST_F(SettingsPushTest, WithoutOwnerNothingHappens) {
    // The owner can come from the session or from the signed-in device user, so both are cleared.
    // The push must then return silently, with no commit and no log line, even though the hash
    // gives it something to write to both documents.
    session.clear();
    device.setSignedInUid(std::nullopt);
    RestaurantSettings s = sample();
    s.voidPinHash = QStringLiteral("h1");
    runTask(FirebaseService::syncSettings(s));
    EXPECT_EQ(device.commits(), 0);
    EXPECT_TRUE(log.lines().isEmpty());
}

}  // namespace
