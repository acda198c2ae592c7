/*
 * Object names the chat screen gives its widgets, so they can be looked up by name; the two
 * prefixes get an index appended, so the third message is "aiChat.msg.2".
 */
#pragma once

#include <QString>

namespace features::assistant::names {

inline const QString aiChat = QStringLiteral("aiChat");
inline const QString ownerOnly = QStringLiteral("aiChat.ownerOnly");
inline const QString subtitle = QStringLiteral("aiChat.subtitle");
inline const QString empty = QStringLiteral("aiChat.empty");
inline const QString list = QStringLiteral("aiChat.list");
// "aiChat.msg.<n>" (from 0, oldest first): the message's text label.
inline const QString messagePrefix = QStringLiteral("aiChat.msg.");
// The whole row with the avatar, not just the dots.
inline const QString typing = QStringLiteral("aiChat.typing");
// The scroll area around the chips.
inline const QString chips = QStringLiteral("aiChat.chips");
// "aiChat.chip.<n>" (from 0).
inline const QString chipPrefix = QStringLiteral("aiChat.chip.");
inline const QString input = QStringLiteral("aiChat.input");
inline const QString send = QStringLiteral("aiChat.send");
inline const QString clear = QStringLiteral("aiChat.clear");

}  // namespace features::assistant::names
