#pragma once

#include <QString>

namespace e2e {

// The floor's busy hour, as the test plans it: who sits where, what they order and what their
// bills come to with 5 % GST.
inline constexpr int kFloorTable1 = 1;
inline constexpr int kFloorTable2 = 2;
// Seats no round of either day has used yet.
inline constexpr int kFloorSeatA = 3;
inline constexpr int kFloorSeatB = 4;
inline const QString kFloorTitle1 = QStringLiteral("TABLE 01");
inline const QString kFloorTitle2 = QStringLiteral("TABLE 02");

struct SizedDish {
    QString dish;
    QString size;
    int sizeRow;  // its row in the tablet's size picker
    double price;
};
inline const SizedDish kFloorSized{QStringLiteral("Chicken 65"), QStringLiteral("Full"), 1, 130};
inline const QString kFloorNote = QStringLiteral("Less spicy");
inline const QString kFloorParcelName = QStringLiteral("Anil");
inline const QString kFloorParcelDish = QStringLiteral("Water Bottle");  // 20
inline const QString kFloorVoiceDish = QStringLiteral("Lassi");          // 50
inline const QString kFloorMovedDish = QStringLiteral("Veg Biryani");    // 140

// After the move and the merge: table 1 seat A holds the sized dish, the parcel and the lassi
// (130 + 20 + 50 = 200, 210 with GST); seat B the moved biryani (140, 147).
inline constexpr double kFloorMergedTotal = 210;
inline constexpr double kFloorMovedTotal = 147;

// The round the tablet sends before it is killed, on table 2 seat 2, and the dish it leaves in
// its cart; the till bills that round by card (20, 21 with GST).
inline const QString kFloorSentBeforeKill = QStringLiteral("Water Bottle");
inline const QString kFloorUnsent = QStringLiteral("Lassi");
inline constexpr int kFloorKillSeat = 2;
inline constexpr double kFloorKillTotal = 21;

// The seat both tills bill at once, on table 2 (its earlier rounds moved to table 1): water, 21.
inline constexpr int kFloorRaceSeat = 3;
inline const QString kFloorRaceDish = QStringLiteral("Water Bottle");
inline constexpr double kFloorRaceTotal = 21;

}  // namespace e2e
