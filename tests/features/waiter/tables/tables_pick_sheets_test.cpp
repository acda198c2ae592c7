// The table and seat pick sheets: tiles zone by zone, single and multi choice, the MERGE
// button, the seat words and which seats can be picked, following the floor while open.
#include "core/widgets/app_button.h"
#include "core/widgets/bottom_sheet.h"
#include "features/waiter/object_names.h"
#include "features/waiter/tables/floor_tile.h"
#include "features/waiter/tables/pick_sheets_model.h"
#include "features/waiter/tables/table_pick_sheet.h"
#include "features/waiter/tables/tables_providers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace {

using namespace features::waiter;

// The table numbers stay in the order given, and the sheets are expected to show them in that
// order.
Zone zone(const QString &name, std::vector<int64_t> tables) {
    Zone z;
    z.id = name.toLower();
    z.name = name;
    z.tableNumbers = std::move(tables);
    return z;
}

// Sets neither occupiedCount nor a status, so the words and picks expected below have to come from
// occupiedSeats and totalSeats alone.
TableSummary summary(int64_t number, std::set<int64_t> seats, int64_t total = 4) {
    TableSummary s;
    s.number = number;
    s.occupiedSeats = std::move(seats);
    s.totalSeats = total;
    return s;
}

// Three zones give two sections, because a zone without tables is left out, and Patio keeps its
// own order of 3 before 1. The first flag of a tile follows its occupied seats. The other two are
// true only for table 2, which is occupied, not excluded and already chosen.
TEST(TablePickModel, TilesZoneByZone) {
    const std::vector<Zone> zones{zone("Patio", {3, 1}), zone("Empty", {}), zone("Hall", {2, 7})};
    const std::vector<TableSummary> tables{summary(1, {}), summary(2, {1, 2}), summary(3, {4})};
    TablePickOptions options;
    options.exclude = {3};
    options.occupiedOnly = true;
    options.multi = true;
    const auto sections = tablePickSections(zones, tables, options, {2});
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].heading, "PATIO");
    EXPECT_EQ(sections[1].heading, "HALL");
    const std::vector<TablePickTile> patio{{3, "1 seat", true, false, false}, {1, "free", false, false, false}};
    const std::vector<TablePickTile> hall{{2, "2 seats", true, true, true}, {7, "free", false, false, false}};
    EXPECT_EQ(sections[0].tiles, patio);  // excluded even though occupied; free ones dimmed
    EXPECT_EQ(sections[1].tiles, hall);   // 7 has no summary: free
    EXPECT_EQ(mergeButtonText(1), "MERGE 1 TABLE");
    EXPECT_EQ(mergeButtonText(2), "MERGE 2 TABLES");
    // Toggling adds a missing number at the end and removes one that is there: {6} becomes {6, 7},
    // then {7}.
    EXPECT_EQ(toggledChoice(toggledChoice({6}, 7), 6), std::vector<int64_t>{7});
}

// A chip holds the seat, its word, whether it can be picked, whether it is dimmed, and its mark.
// In the move case seat 2 is both occupied and the guest's own seat, and "here now" wins over
// "taken"; seat 3 is free in the summary but taken through the extra occupied seats. In the merge
// case the rule turns round, and only occupied seats can be picked.
TEST(SeatPickModel, WordsAndPicks) {
    struct Case {
        const char *name;
        std::optional<TableSummary> summary;
        SeatPickOptions options;
        std::vector<SeatPickChip> chips;
    } cases[] = {
        {"no summary: six free seats", std::nullopt, {}, {}},
        {"a move: taken seats stay strong, here now is never picked",
         summary(1, {2}, 3),
         {2, {3}, false},
         {{1, "free", true, false, SeatChipMark::none},
          {2, "here now", false, false, SeatChipMark::none},
          {3, "taken", false, false, SeatChipMark::amber}}},
        {"a merge: only occupied seats join",
         summary(1, {1}, 3),
         {std::nullopt, {}, true},
         {{1, "join", true, false, SeatChipMark::green},
          {2, "empty", false, true, SeatChipMark::none},
          {3, "empty", false, true, SeatChipMark::none}}},
    };
    for (auto &c : cases) {
        const auto chips = seatPickChips(c.summary, c.options);
        // An empty chip list marks the case without a summary. It does not mean that no chips are
        // expected.
        if (c.chips.empty()) {
            ASSERT_EQ(chips.size(), 6u) << c.name;
            for (const auto &chip : chips) EXPECT_EQ(chip.word, "free");
        } else {
            EXPECT_EQ(chips, c.chips) << c.name;
        }
    }
    // A table of 4 seats with seat 6 taken elsewhere offers six seats.
    SeatPickOptions extra;
    // The row runs up to the highest taken seat when that lies beyond the table's own: 4 seats and
    // seat 6 taken give 6 chips, with seat 5 free between them.
    extra.extraOccupied = {6};
    const auto chips = seatPickChips(summary(1, {}, 4), extra);
    ASSERT_EQ(chips.size(), 6u);
    EXPECT_EQ(chips[5].word, "taken");
    EXPECT_EQ(chips[4].word, "free");
}

inline const auto testZones = state::StateProvider<std::vector<Zone>>("testZones", [](state::Ref &) {
    return std::vector<Zone>{zone("Main Hall", {1, 2, 3})};
});
// The overridden providers watch these two, so a test changes the floor under an open sheet by
// setting a new list here.
inline const auto testTables = state::StateProvider<std::vector<TableSummary>>("testTables", [](state::Ref &) {
    return std::vector<TableSummary>{summary(1, {1}), summary(2, {}), summary(3, {2, 3})};
});

class PickSheetTest : public ::testing::Test {
protected:
    PickSheetTest() {
        window.resize(800, 700);
        window.show();
    }
    template <typename W>
    W *find(const QString &name) {
        return window.findChild<W *>(name);
    }
    // Deferred deletes are delivered explicitly, so widgets retired with deleteLater() are gone
    // before the next find() by name.
    void settle() {
        testing_support::drainEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QWidget window;
    state::ProviderContainer container{
        {zonesProvider.overrideWith([](state::Ref &ref) { return ref.watch(testZones); }),
         tablesProvider.overrideWith([](state::Ref &ref) { return ref.watch(testTables); })}};
};

TEST_F(PickSheetTest, MultiChoiceNamesItsTablesAndAnswersThemInOrder) {
    TablePickOptions options;
    options.multi = true;
    options.occupiedOnly = true;
    auto *sheet = new TablePickSheet("Merge tables into T5", "sub", options, container);
    auto answer = std::make_shared<QVariant>();
    // The lambda captures nothing on purpose: its closure is a temporary that dies with this
    // statement, while the coroutine lives on until the sheet answers. Parameters are copied into
    // the coroutine's frame, and the shared pointer keeps the answer alive for both sides.
    [](QWidget *w, QWidget *content, std::shared_ptr<QVariant> out) -> QCoro::Task<> {
        auto showing = showBottomSheet(w, content, SheetOptions{0.75, true});
        *out = co_await std::move(showing);
    }(&window, sheet, answer);
    settle();
    auto *merge = find<AppButton>(names::kTablePickMerge);
    ASSERT_TRUE(merge);
    EXPECT_FALSE(merge->isEnabled());
    EXPECT_FALSE(find<FloorTile>(names::pickTable(2))->isEnabled());  // free under occupiedOnly
    find<FloorTile>(names::pickTable(3))->click();
    settle();
    // Table 1 is chosen, dropped and chosen again, so the button goes from 2 tables to 1, and
    // table 1 ends up behind table 3.
    find<FloorTile>(names::pickTable(1))->click();
    settle();
    EXPECT_EQ(find<AppButton>(names::kTablePickMerge)->text(), "MERGE 2 TABLES");
    find<FloorTile>(names::pickTable(1))->click();
    settle();
    EXPECT_EQ(find<AppButton>(names::kTablePickMerge)->text(), "MERGE 1 TABLE");
    find<FloorTile>(names::pickTable(1))->click();
    settle();
    // The floor changes while the sheet is open: table 2 fills and can be picked.
    container.notifier(testTables).setState({summary(1, {1}), summary(2, {4}), summary(3, {2, 3})});
    settle();
    EXPECT_EQ(find<FloorTile>(names::pickTable(2))->caption(), "1 seat");
    find<FloorTile>(names::pickTable(2))->click();
    settle();
    find<AppButton>(names::kTablePickMerge)->click();
    settle();
    // The answer follows the order of picking, 3, 1, 2, not the table numbers, and the two earlier
    // choices outlive the change of the floor.
    EXPECT_EQ(*answer, (QVariantList{qlonglong(3), qlonglong(1), qlonglong(2)}));
}

TEST_F(PickSheetTest, SeatSheetPicksAFreeSeatOnly) {
    SeatPickOptions options;
    options.hereNow = 1;
    auto *sheet = new SeatPickSheet(3, "Which seat on T3?", "sub", options, container);
    auto answer = std::make_shared<QVariant>();
    [](QWidget *w, QWidget *content, std::shared_ptr<QVariant> out) -> QCoro::Task<> {
        auto showing = showBottomSheet(w, content, SheetOptions{0.5, true});
        *out = co_await std::move(showing);
    }(&window, sheet, answer);
    settle();
    EXPECT_EQ(find<FloorTile>(names::pickSeat(1))->caption(), "here now");
    EXPECT_FALSE(find<FloorTile>(names::pickSeat(2))->isEnabled());
    EXPECT_FALSE(find<FloorTile>(names::pickSeat(2))->dimmed());  // taken seats stay at full strength
    find<FloorTile>(names::pickSeat(4))->click();
    settle();
    // An unset QVariant converts to 0, so a sheet that gave no answer fails here too.
    EXPECT_EQ(answer->toLongLong(), 4);
}

TEST_F(PickSheetTest, SeatChipsStayWhileTheFloorChangesAroundThem) {
    auto *sheet = new SeatPickSheet(3, "Which seat on T3?", "sub", SeatPickOptions{}, container);
    openBottomSheet(&window, sheet, SheetOptions{0.5, true});
    settle();
    // A QPointer turns null when its widget is deleted, so these two show whether the sheet keeps
    // its chips or builds new ones.
    QPointer<FloorTile> seat1 = find<FloorTile>(names::pickSeat(1));
    QPointer<FloorTile> seat4 = find<FloorTile>(names::pickSeat(4));
    ASSERT_TRUE(seat1 && seat4);
    seat4->setFocus();
    // A seat taken elsewhere, then two seats added: the chips in hand are the same chips, the
    // focused one still focused.
    container.notifier(testTables).setState({summary(1, {1}), summary(2, {}), summary(3, {1, 2, 3}, 4)});
    settle();
    EXPECT_EQ(seat1->caption(), "taken");
    container.notifier(testTables).setState({summary(1, {1}), summary(2, {}), summary(3, {1, 2, 3}, 6)});
    settle();
    ASSERT_TRUE(seat1 && seat4);
    EXPECT_EQ(find<FloorTile>(names::pickSeat(1)), seat1.data());
    // focusWidget() gives the child that holds the window's focus even while the window itself is
    // not active.
    EXPECT_EQ(window.focusWidget(), seat4.data());
    ASSERT_TRUE(find<FloorTile>(names::pickSeat(6)));
    // The seats stand in order, the new ones after the kept ones.
    QList<FloorTile *> tiles = sheet->findChildren<FloorTile *>();
    // findChildren() follows the object tree, not the screen, so the chips are sorted by row and
    // then by column to get the reading order.
    std::sort(tiles.begin(), tiles.end(), [](FloorTile *a, FloorTile *b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    QStringList order;
    for (FloorTile *t : tiles) order << t->text();
    EXPECT_EQ(order, (QStringList{"S1", "S2", "S3", "S4", "S5", "S6"}));
    // Seats gone from the table leave; the others stay.
    container.notifier(testTables).setState({summary(1, {1}), summary(2, {}), summary(3, {1}, 2)});
    settle();
    EXPECT_EQ(find<FloorTile>(names::pickSeat(3)), nullptr);
    EXPECT_EQ(find<FloorTile>(names::pickSeat(1)), seat1.data());
}

}  // namespace

// The highest occupied seat stretches the row, so seat 5,000,000 would ask for five million
// widgets. The cap holds the row at kMaxSeatChips, and the last chip carries that same number.
TEST(SeatPickChips, AMalformedSeatNumberBuildsAtMostNinetyNineChips) {
    TableSummary summary;
    summary.number = 3;
    summary.totalSeats = 4;
    summary.occupiedSeats = {2, 5'000'000};
    const auto chips = seatPickChips(summary, SeatPickOptions{});
    ASSERT_EQ(chips.size(), std::size_t(kMaxSeatChips));
    EXPECT_EQ(chips.back().seat, kMaxSeatChips);
}
