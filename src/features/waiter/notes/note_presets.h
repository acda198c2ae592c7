#pragma once

// Kitchen notes: comma-separated tokens, some of which name one of the twelve quick tags the
// kitchen knows at a glance. Pure text rules shared by every screen that edits a line's note.

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace features::waiter {

struct NotePreset {
    QString label;
    QString emoji;
    QColor color;

    // "🔥 Extra Hot".
    QString display() const { return emoji + QLatin1Char(' ') + label; }
    // The token names this tag: its label, its display text, or the label with the emoji
    // anywhere around it, ignoring case and surrounding blanks.
    bool matches(const QString &token) const;
};

// The twelve tags in display (and matching) order.
const std::vector<NotePreset> &notePresets();

struct ParsedNoteToken {
    QString text;
    std::optional<NotePreset> preset;
};

// The note's tokens in order: split at ",", trimmed, empty ones dropped; each with the first
// tag it names.
std::vector<ParsedNoteToken> parseNoteTokens(const QString &note);

// The trimmed non-empty pieces of a text split at ",".
QStringList noteTokens(const QString &text);
// The category instructions that get a plain chip: trimmed, not blank, naming no tag.
QStringList instructionChips(const QStringList &instructions);

bool presetActive(const QString &text, const NotePreset &preset);
bool instructionActive(const QString &text, const QString &instruction);
// The text after a tap on the tag's chip: every form of it removed, or its display text added.
QString togglePreset(const QString &text, const NotePreset &preset);
// The same for a plain instruction chip (compared ignoring case).
QString toggleInstruction(const QString &text, const QString &instruction);

}  // namespace features::waiter
