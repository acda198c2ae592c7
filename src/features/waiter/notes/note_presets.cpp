/*
 * Reads and edits notes as lists of comma-separated tokens. Everything goes through noteTokens(),
 * which splits and trims, and a token is then compared with a preset or with a plain instruction.
 * The two toggle functions share toggled() and differ in their match rule and in the token they
 * add. Nothing is stored between calls: the note text goes in and a new text comes out.
 */
#include "features/waiter/notes/note_presets.h"

namespace features::waiter {

// Compares the whole token, so "less spicy" names Less Spicy and not Spicy. A token such as "Extra
// Hot 🔥" fails the first two tests, then loses its emoji, is trimmed to "extra hot" and matches.
bool NotePreset::matches(const QString &token) const {
    const QString t = token.trimmed().toLower();
    if (t.isEmpty()) return false;
    const QString lowerLabel = label.toLower();
    if (t == lowerLabel) return true;
    if (t == emoji + QLatin1Char(' ') + lowerLabel) return true;
    // Works on a copy because remove() edits the string in place.
    QString bare = t;
    return bare.remove(emoji).trimmed() == lowerLabel;
}

// Built on the first call and kept for the life of the program, so references to its entries stay
// valid.
const std::vector<NotePreset> &notePresets() {
    static const std::vector<NotePreset> presets{
        {QStringLiteral("Spicy"), QStringLiteral("\U0001F336\uFE0F"), QColor::fromRgba(0xFFEF4444)},
        {QStringLiteral("Extra Hot"), QStringLiteral("\U0001F525"), QColor::fromRgba(0xFFF97316)},
        {QStringLiteral("Less Spicy"), QStringLiteral("\U0001F95B"), QColor::fromRgba(0xFFFBBF24)},
        {QStringLiteral("No Onion"), QStringLiteral("\U0001F9C5"), QColor::fromRgba(0xFF60A5FA)},
        {QStringLiteral("No Garlic"), QStringLiteral("\U0001F9C4"), QColor::fromRgba(0xFF60A5FA)},
        {QStringLiteral("Less Oil"), QStringLiteral("\U0001FAD2"), QColor::fromRgba(0xFF22C55E)},
        {QStringLiteral("No Salt"), QStringLiteral("\U0001F9C2"), QColor::fromRgba(0xFF60A5FA)},
        {QStringLiteral("No Coriander"), QStringLiteral("\U0001F33F"), QColor::fromRgba(0xFF22C55E)},
        {QStringLiteral("Extra Cheese"), QStringLiteral("\U0001F9C0"), QColor::fromRgba(0xFFFBBF24)},
        {QStringLiteral("Jain"), QStringLiteral("\U0001F64F"), QColor::fromRgba(0xFFA78BFA)},
        {QStringLiteral("Sweet"), QStringLiteral("\U0001F36F"), QColor::fromRgba(0xFFFBBF24)},
        {QStringLiteral("Extra Crispy"), QStringLiteral("\u2728"), QColor::fromRgba(0xFFFBBF24)},
    };
    return presets;
}

// For example "a, ,b," gives "a" and "b"; a blank text gives an empty list.
QStringList noteTokens(const QString &text) {
    QStringList tokens;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return tokens;
    for (const QString &piece : trimmed.split(QLatin1Char(','))) {
        const QString token = piece.trimmed();
        if (!token.isEmpty()) tokens << token;
    }
    return tokens;
}

std::vector<ParsedNoteToken> parseNoteTokens(const QString &note) {
    std::vector<ParsedNoteToken> parsed;
    for (const QString &token : noteTokens(note)) {
        ParsedNoteToken t{token, std::nullopt};
        for (const NotePreset &preset : notePresets()) {
            if (preset.matches(token)) {
                // Stores a copy of the preset; the search stops at the first match, so list order
                // decides.
                t.preset = preset;
                break;
            }
        }
        parsed.push_back(std::move(t));
    }
    return parsed;
}

// From " No Onion ", "" and "Half portion" just "Half portion" is left: the first already has a
// preset chip and the second is blank. Repeated instructions are kept.
QStringList instructionChips(const QStringList &instructions) {
    QStringList chips;
    for (const QString &raw : instructions) {
        const QString instruction = raw.trimmed();
        if (instruction.isEmpty()) continue;
        bool named = false;
        for (const NotePreset &preset : notePresets()) named = named || preset.matches(instruction);
        if (!named) chips << instruction;
    }
    return chips;
}

namespace {
bool sameInstruction(const QString &token, const QString &instruction) {
    return token.trimmed().compare(instruction.trimmed(), Qt::CaseInsensitive) == 0;
}

// Removes every matching token, or appends `added` when there was none. Toggling No Onion turns
// "No Onion, less spicy, no onion" into "less spicy", and a second toggle gives "less spicy, 🧅 No
// Onion". Rejoining also tidies the separators of the other tokens.
template <typename Match>
QString toggled(const QString &text, const QString &added, Match match) {
    QStringList tokens = noteTokens(text);
    bool active = false;
    // Has to be settled before the removal, after which no match would be left to find.
    for (const QString &token : tokens) active = active || match(token);
    tokens.removeIf(match);
    if (!active) tokens << added;
    return tokens.join(QStringLiteral(", "));
}
}  // namespace

bool presetActive(const QString &text, const NotePreset &preset) {
    for (const QString &token : noteTokens(text))
        if (preset.matches(token)) return true;
    return false;
}

bool instructionActive(const QString &text, const QString &instruction) {
    for (const QString &token : noteTokens(text))
        if (sameInstruction(token, instruction)) return true;
    return false;
}

QString togglePreset(const QString &text, const NotePreset &preset) {
    return toggled(text, preset.display(), [&](const QString &token) { return preset.matches(token); });
}

QString toggleInstruction(const QString &text, const QString &instruction) {
    // Trimmed once, so the token that is added is the same text the match looks for.
    const QString trimmed = instruction.trimmed();
    return toggled(text, trimmed, [&](const QString &token) { return sameInstruction(token, trimmed); });
}

}  // namespace features::waiter
