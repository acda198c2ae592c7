/*
 * Defines the Qt object names given to waiter widgets, as inline constants that all including
 * sources share. Names of parts extend the name of their dialog or strip after a dot, and items in
 * a list get a number from a small function or from an index added by the caller.
 */
#pragma once

#include <QString>

#include <cstdint>

namespace features::waiter::names {

inline const QString kLiveOrdersErrorBanner = QStringLiteral("liveOrdersErrorBanner");
inline const QString kLiveOrdersErrorText = QStringLiteral("liveOrdersErrorBanner.text");
inline const QString kLiveOrdersRetry = QStringLiteral("liveOrdersErrorBanner.retry");


// The table and seat pick sheets.
inline const QString kTablePick = QStringLiteral("tablePick");
inline const QString kSeatPick = QStringLiteral("seatPick");
inline const QString kPickTitle = QStringLiteral("pickSheet.title");
inline const QString kTablePickMerge = QStringLiteral("tablePick.merge");
// Table 12 becomes "tablePick.table.12".
inline QString pickTable(int64_t number) { return QStringLiteral("tablePick.table.%1").arg(number); }
// Seat 3 becomes "seatPick.seat.3".
inline QString pickSeat(int64_t seat) { return QStringLiteral("seatPick.seat.%1").arg(seat); }

}  // namespace features::waiter::names

namespace features::waiter::names {

inline const QString kAddNote = QStringLiteral("addNote");
inline const QString kAddNoteFor = QStringLiteral("addNote.for");
inline const QString kAddNoteField = QStringLiteral("addNote.field");
inline const QString kAddNoteCounter = QStringLiteral("addNote.counter");
// The index follows without a dot: the first instruction chip is "addNote.instruction0".
inline const QString kAddNoteInstruction = QStringLiteral("addNote.instruction");  // + index
inline const QString kAddNotePreset = QStringLiteral("addNote.preset");            // + index
inline const QString kAddNoteCancel = QStringLiteral("addNote.cancel");
inline const QString kAddNoteOk = QStringLiteral("addNote.ok");

}  // namespace features::waiter::names
