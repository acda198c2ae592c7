// Manage Tables as the owner uses it: the zones strip, the cards, the zone-first rule, zone
// deletion guards, and the QR sticker saved to the gallery.
#include "features/floor/manage_tables_screen.h"

#include "core/widgets/chips.h"
#include "features/floor/table_qr_panel.h"
#include "features/floor/zone_dialog.h"
#include "features/waiter/tables/tables_providers.h"
#include "platform/gallery.h"
#include "tests/features/floor/floor_records.h"
#include "tests/features/settings/page_fixture.h"

#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

using namespace features::floor;
using features::waiter::firestoreTablesProvider;
using features::waiter::firestoreZonesProvider;

using namespace floor_testing;

namespace {

// Runs the real Manage Tables screen with its tables and zones providers replaced by streams that
// the test feeds. A test calls open first, which installs the overrides and shows the screen, then
// deliver, which pushes both lists and lets the events run. After that it clicks widgets by object
// name and reads chips, cards, dialogs and snack texts. Zones can also be fed alone to hold the
// screen in its loading state.
class ManageTables : public settings_test::PageFixture {
protected:
    // The gallery is shared by the whole process, and a test may fill it with lambdas that refer
    // to its own locals, so it is emptied before another test could call them.
    ~ManageTables() override { platform::setGallery({}); }

    ManageTablesScreen *open() {
        start(RestaurantSettings{.restaurantName = "Spice"},
              {firestoreTablesProvider.overrideWith([this](state::Ref &) { return tables.stream(); }),
               firestoreZonesProvider.overrideWith([this](state::Ref &) { return zones.stream(); })});
        screen_ = show(new ManageTablesScreen(*container_));
        return screen_;
    }
    void deliver(const std::vector<Zone> &z, const std::vector<RestaurantTable> &t) {
        zones.add(z);
        tables.add(t);
        settle();
    }
    QStringList chipLabels() {
        QStringList labels;
        auto *strip = find<ChipRow>("manageTables.zones");
        for (int i = 0; i < strip->count(); ++i) labels << strip->chip(i)->label();
        return labels;
    }
    // Collects the text of each label below the empty state, so a test can look for the title
    // without knowing which label holds it.
    QStringList emptyTexts() {
        QStringList texts;
        for (QLabel *l : find("manageTables.empty")->findChildren<QLabel *>()) texts << l->text();
        return texts;
    }

    ManageTablesScreen *screen_ = nullptr;
    // Nothing reaches the screen until add is called, so a test that skips it keeps the tables
    // loading.
    state::StreamEmitter<std::vector<RestaurantTable>> tables;
    state::StreamEmitter<std::vector<Zone>> zones;
};

// With no zone to put a table in, Add Table opens the zone dialog instead of the table form, and
// cancelling it does not lead on to the form.
TEST_F(ManageTables, FirstUseAsksForAZoneBeforeATable) {
    open();
    deliver({}, {});
    EXPECT_EQ(chipLabels(), (QStringList{"All", "+ Add Zone"}));
    EXPECT_TRUE(emptyTexts().contains("No Tables Yet"));
    click("manageTables.addTable");
    auto *dialog = find<ZoneDialog>("zoneDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleLabel()->text(), "Add Zone");
    // A name of blanks saves nothing and says nothing.
    click("zoneDialog.save");
    EXPECT_NE(find<ZoneDialog>("zoneDialog"), nullptr);
    EXPECT_EQ(snackText(), "");
    click("zoneDialog.cancel");
    EXPECT_EQ(overlays(), 0);
    EXPECT_EQ(find("tableForm"), nullptr);
}

TEST_F(ManageTables, ZonesFilterTheCardsAndAZoneInUseStays) {
    open();
    deliver({zone("z1", "Hall"), zone("z2", "Patio")}, {table(1, "z1"), table(2, "z1"), table(3, "z2", 6)});
    EXPECT_EQ(chipLabels(), (QStringList{"All", "Hall", "Patio", "+ Add Zone"}));
    EXPECT_NE(find("manageTables.table.3"), nullptr);

    // Chip 0 is "All", so chip 1 is Hall; its tables 1 and 2 stay and table 3 of Patio goes.
    find<ChipRow>("manageTables.zones")->chip(1)->click();
    settle();
    EXPECT_NE(find("manageTables.table.1"), nullptr);
    EXPECT_EQ(find("manageTables.table.3"), nullptr);

    // Editing the zone is a long press; the dialog is the same one.
    screen_->openZoneDialog(zone("z1", "Hall"));
    settle();
    click("zoneDialog.delete");
    // Tables 1 and 2 have the zone z1, hence the count of 2. The refusal leaves the dialog open.
    EXPECT_EQ(snackText(), "Move the 2 table(s) in this zone first.");
    EXPECT_NE(find<ZoneDialog>("zoneDialog"), nullptr);
}

TEST_F(ManageTables, NoZoneIsDeletedWhileTheTablesAreStillLoading) {
    open();
    // Only the zones arrive. A table list that has not loaded must not be taken for an empty one,
    // or a zone in use could be deleted.
    zones.add({zone("z1", "Hall")});
    settle();
    screen_->openZoneDialog(zone("z1", "Hall"));
    settle();
    click("zoneDialog.delete");
    EXPECT_EQ(snackText(), "Tables are still loading — try again.");
}

TEST_F(ManageTables, SaveWritesTheStickerToTheGalleryAndReadsBack) {
    open();
    deliver({zone("z1", "Hall")}, {table(5, "z1", 5)});
    QString savedName;
    QByteArray savedPng;
    // The gallery lambdas capture answer and access by reference, so changing them later alters
    // the next save without installing a new gallery.
    platform::GallerySave answer = platform::GallerySave::Ok;
    bool access = true;
    platform::setGallery({[&] { return access; },
                          [&](const QString &name, const QByteArray &png) {
                              savedName = name;
                              savedPng = png;
                              return answer;
                          }});
    click("tableQr.5.save");
    // The gallery gets the name without an extension; the snack text adds ".png".
    EXPECT_EQ(savedName, "table_05_qr");
    EXPECT_EQ(snackText(), "Saved to gallery: table_05_qr.png");
    const QImage picture = QImage::fromData(savedPng, "PNG");
    // Bytes that are no PNG would give a null image with width 0, so this also proves the format.
    EXPECT_EQ(picture.width(), 1280);

    auto *panel = find<TableQrPanel>("tableQr.5");
    QTemporaryDir dir;
    const QString file = dir.filePath("sticker.png");
    ASSERT_TRUE(picture.save(file));
    QProcess zbar;
    // Needs the zbarimg program on the test machine; if it cannot start, the wait below returns
    // false and the test fails. The raw option prints only the decoded text, and trimming drops
    // its line end.
    zbar.start("zbarimg", {"--quiet", "--raw", file});
    ASSERT_TRUE(zbar.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), panel->link());

    // Clears the earlier message so the next check cannot read it.
    snacks().clear();
    answer = platform::GallerySave::NoSpace;
    click("tableQr.5.save");
    EXPECT_EQ(snackText(), "Save failed: Not enough space for storage.");
    snacks().clear();
    // The answer is still NoSpace, so the permission text shows that missing access takes
    // precedence over the save result.
    access = false;
    click("tableQr.5.save");
    EXPECT_EQ(snackText(), "Photo permission required. Allow it in phone Settings.");
}

}  // namespace
