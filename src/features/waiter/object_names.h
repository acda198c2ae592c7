#pragma once

#include <QString>

namespace features::waiter::names {

inline const QString kLiveOrdersErrorBanner = QStringLiteral("liveOrdersErrorBanner");
inline const QString kLiveOrdersErrorText = QStringLiteral("liveOrdersErrorBanner.text");
inline const QString kLiveOrdersRetry = QStringLiteral("liveOrdersErrorBanner.retry");

}  // namespace features::waiter::names

namespace features::waiter::names {

inline const QString kAddNote = QStringLiteral("addNote");
inline const QString kAddNoteFor = QStringLiteral("addNote.for");
inline const QString kAddNoteField = QStringLiteral("addNote.field");
inline const QString kAddNoteCounter = QStringLiteral("addNote.counter");
inline const QString kAddNoteInstruction = QStringLiteral("addNote.instruction");  // + index
inline const QString kAddNotePreset = QStringLiteral("addNote.preset");            // + index
inline const QString kAddNoteCancel = QStringLiteral("addNote.cancel");
inline const QString kAddNoteOk = QStringLiteral("addNote.ok");

}  // namespace features::waiter::names
