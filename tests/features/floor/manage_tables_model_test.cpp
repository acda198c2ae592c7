// The floor plan's rules without widgets.
#include "features/floor/manage_tables_model.h"

#include "tests/features/floor/floor_records.h"

#include <gtest/gtest.h>

using namespace features::floor;
using namespace floor_testing;

// Calls the floor plan's free functions with hand-built tables, zones and typed text, and compares
// the exact values and messages they return. The tests share no fixture and no state. Rules with
// several inputs run through local case arrays that print the typed value on failure. Ids made
// from the time stay predictable because the time is passed in as an argument.
TEST(ManageTablesModel, ZonesPickTheirTablesAndNameThem) {
    const std::vector<RestaurantTable> tables{table(1, "z1"), table(2, "z2"), table(3, "z1"), table(4, "gone")};
    // No chosen zone means no filter, so table 4 is counted although its zone id matches no zone.
    EXPECT_EQ(visibleTables(tables, std::nullopt).size(), 4u);
    const auto inZ1 = visibleTables(tables, QStringLiteral("z1"));
    ASSERT_EQ(inZ1.size(), 2u);
    // The filter keeps the input order: tables 1 and 3 match z1, so index 1 is table 3.
    EXPECT_EQ(inZ1[1].number, 3);
    EXPECT_EQ(tablesInZone(tables, "z1"), 2);

    const std::vector<Zone> zones{zone("z1", "Garden")};
    EXPECT_EQ(zoneNameOf(zones, "z1"), "Garden");
    // This id has a built-in name even though the list lacks it; any other unlisted id, like the
    // next one, is shown as it stands.
    EXPECT_EQ(zoneNameOf(zones, "default-main-hall"), "Main Hall");
    EXPECT_EQ(zoneNameOf(zones, "gone"), "gone");

    EXPECT_EQ(tableBadge(1), "T01");
    EXPECT_EQ(tableBadge(12), "T12");
    EXPECT_EQ(tableBadge(105), "T105");
    EXPECT_EQ(emptyTexts(true).title, "No Tables in This Zone");
    EXPECT_EQ(emptyTexts(false).hint, "Tap \"Add Table\" to configure your first one");
}

TEST(ManageTablesModel, ZoneChargeIsReadClampedAndShownBack) {
    // Text that is no number, a negative number and nan are all stored as 0, and 2000000 is cut to
    // the upper limit of 1000000. A stored 0 is shown back as an empty field, not as "0".
    const struct {
        const char *typed;
        double stored;
        const char *shownAgain;
    } cases[] = {
        {"abc", 0, ""}, {"-5", 0, ""}, {"2000000", 1'000'000, "1000000"}, {"12.5", 12.5, "12.5"}, {" 10 ", 10, "10"},
        {"", 0, ""},    {"nan", 0, ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(parseCharge(c.typed), c.stored) << c.typed;
        EXPECT_EQ(chargeText(parseCharge(c.typed)), c.shownAgain) << c.typed;
    }
    const Zone added = newZone("VIP", 10, true, 3, 1'700'000'000'123);
    // The id is the prefix plus the time given as the last argument.
    EXPECT_EQ(added.id, "zone-1700000000123");
    EXPECT_EQ(added.sortOrder, 3);
    EXPECT_TRUE(added.tableNumbers.empty());
    EXPECT_EQ(zoneInUseMessage(3), "Move the 3 table(s) in this zone first.");
    EXPECT_EQ(chargeHelp(false, "AED"), "Adds a flat AED per bill for this zone. 0 = no charge.");
}

TEST(ManageTablesModel, TableFormChecksInOrder) {
    // The first row breaks all three rules and expects only the name message, which fixes the
    // order: name, number, seats. "000" parses to zero and is refused like an empty number; 1 and
    // 30 seats are the accepted ends of the range.
    const struct {
        TableInput input;
        std::optional<QString> error;
    } cases[] = {
        {{"  ", "0", "0"}, QStringLiteral("Table name is required")},
        {{"T", "000", "4"}, QStringLiteral("Table number must be positive")},
        {{"T", "", "4"}, QStringLiteral("Table number must be positive")},
        {{"T", "3", "0"}, QStringLiteral("Seats must be 1-30")},
        {{"T", "3", "31"}, QStringLiteral("Seats must be 1-30")},
        {{"T", "3", ""}, QStringLiteral("Seats must be 1-30")},
        {{"T", "3", "1"}, std::nullopt},
        {{"T", "999", "30"}, std::nullopt},
    };
    for (const auto &c : cases) EXPECT_EQ(tableInputError(c.input), c.error) << c.input.number.toStdString();
}

TEST(ManageTablesModel, NewAndEditedTables) {
    // The lowest free number is suggested: with 1, 2 and 4 taken it is 3, not 5.
    EXPECT_EQ(suggestedNumber({table(1, "z"), table(2, "z"), table(4, "z")}), 3);
    EXPECT_EQ(suggestedNumber({}), 1);

    // Without an existing table the id comes from the time, and the typed name is trimmed.
    const RestaurantTable added = tableFromForm(std::nullopt, {" Window ", "7", "2"}, "z1", 1'700'000'000'000);
    EXPECT_EQ(added.id, "table-1700000000000");
    EXPECT_EQ(added.name, "Window");
    EXPECT_EQ(added.number, 7);
    EXPECT_EQ(added.seatCount, 2);
    EXPECT_TRUE(added.isActive);

    RestaurantTable old = table(5, "nowhere");
    old.isActive = false;
    // An edit keeps the id, the inactive flag and even an unknown zone; the time argument 1 must
    // not reach the id.
    const RestaurantTable edited = tableFromForm(old, {"Five", "6", "8"}, old.zoneId, 1);
    EXPECT_EQ(edited.id, old.id);
    EXPECT_FALSE(edited.isActive);
    EXPECT_EQ(edited.zoneId, "nowhere");
    EXPECT_EQ(initialZoneId({}), "default-main-hall");
}

TEST(ManageTablesModel, StickerTexts) {
    EXPECT_EQ(stickerTitle(""), "RESTAURANT");
    EXPECT_EQ(stickerTitle("Spice Route"), "SPICE ROUTE");
    EXPECT_EQ(stickerFileName(5), "table_05_qr");
    EXPECT_EQ(stickerFileName(123), "table_123_qr");
    using platform::GallerySave;
    // Success has no text here, because the function only words failures.
    EXPECT_EQ(gallerySaveMessage(GallerySave::Ok), std::nullopt);
    EXPECT_EQ(gallerySaveMessage(GallerySave::AccessDenied), "Save failed: Permission to access the gallery is denied.");
    EXPECT_EQ(gallerySaveMessage(GallerySave::NoSpace), "Save failed: Not enough space for storage.");
    EXPECT_EQ(gallerySaveMessage(GallerySave::Unsupported), "Save failed: Unsupported file formats.");
    EXPECT_EQ(gallerySaveMessage(GallerySave::Other), "Save failed: An unexpected error has occurred.");
}
