// Kitchen note tokens, the twelve tags and the dialog's chip toggles.

#include "features/waiter/notes/note_presets.h"

#include <gtest/gtest.h>

namespace {

using namespace features::waiter;

// Looks a tag up by its exact label. The result refers into what notePresets() returns, so that
// has to be a lasting container and not a fresh copy per call. An unknown label throws, which
// fails the calling test at once.
const NotePreset &preset(const QString &label) {
    for (const NotePreset &p : notePresets())
        if (p.label == label) return p;
    throw std::logic_error("no such preset");
}

TEST(NotePresetsTest, TwelveTagsInOrder) {
    const auto &presets = notePresets();
    ASSERT_EQ(presets.size(), 12u);
    EXPECT_EQ(presets.front().display(), QStringLiteral("\U0001F336\uFE0F Spicy"));
    EXPECT_EQ(presets[1].display(), QStringLiteral("🔥 Extra Hot"));
    EXPECT_EQ(presets[9].label, QStringLiteral("Jain"));
    EXPECT_EQ(presets.back().display(), QStringLiteral("✨ Extra Crispy"));
    EXPECT_EQ(presets[3].color, QColor::fromRgba(0xFF60A5FA));
}

TEST(NotePresetsTest, MatchingIsWholeTokens) {
    const NotePreset &hot = preset("Extra Hot");
    // A token matches as the label alone or with the emoji before or after it, whatever the case
    // and outer spaces. The emoji alone, an empty token or extra words do not match.
    struct Case {
        QString token;
        bool matches;
    } cases[] = {
        {"extra hot", true},         {"🔥 Extra Hot", true}, {"🔥Extra Hot", true}, {"  EXTRA HOT 🔥  ", true},
        {"Extra Hot please", false}, {"", false},           {"🔥", false},
    };
    for (const Case &c : cases) EXPECT_EQ(hot.matches(c.token), c.matches) << c.token.toStdString();
    // "Less Spicy" contains "Spicy" as text, so a substring search would wrongly match both tags.
    EXPECT_FALSE(preset("Spicy").matches(QStringLiteral("Less Spicy")));
    EXPECT_TRUE(preset("Less Spicy").matches(QStringLiteral("Less Spicy")));
}

TEST(NotePresetsTest, ParseNoteTokens) {
    EXPECT_TRUE(parseNoteTokens(QStringLiteral("   ")).empty());
    // Splitting at the commas gives four pieces; the blank ones are dropped and one trimmed token
    // is left.
    std::vector<ParsedNoteToken> tokens = parseNoteTokens(QStringLiteral(", ,Jain ,"));
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].text, QStringLiteral("Jain"));
    ASSERT_TRUE(tokens[0].preset.has_value());
    EXPECT_EQ(tokens[0].preset->label, QStringLiteral("Jain"));

    tokens = parseNoteTokens(QStringLiteral("🔥 Extra Hot, less gravy,no onion"));
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].preset->label, QStringLiteral("Extra Hot"));
    EXPECT_FALSE(tokens[1].preset.has_value());
    EXPECT_EQ(tokens[2].preset->label, QStringLiteral("No Onion"));
    // A semicolon does not separate, so this stays one token.
    EXPECT_EQ(parseNoteTokens(QStringLiteral("no onion; less oil")).size(), 1u);
}

TEST(NotePresetsTest, ChipToggles) {
    const NotePreset &spicy = preset("Spicy");
    const QString spicyText = spicy.display();
    // An absent tag is appended after a comma and a space; a present one is removed however it was
    // typed. In the last case the first and third tokens are both Spicy, and one toggle removes
    // the two, leaving jain.
    struct Case {
        QString text;
        QString after;
    } cases[] = {
        {"no onion", "no onion, " + spicyText}, {"no onion, " + spicyText, "no onion"}, {"SPICY", ""}, {"", spicyText},
        {"spicy, jain, 🌶️Spicy", "jain"},
    };
    for (const Case &c : cases) EXPECT_EQ(togglePreset(c.text, spicy), c.after) << c.text.toStdString();
    EXPECT_TRUE(presetActive(QStringLiteral("SPICY"), spicy));
    EXPECT_FALSE(presetActive(QStringLiteral("Less Spicy"), spicy));

    EXPECT_EQ(toggleInstruction(QStringLiteral("Jain"), QStringLiteral(" Less Gravy ")),
              QStringLiteral("Jain, Less Gravy"));
    EXPECT_EQ(toggleInstruction(QStringLiteral("less gravy , Jain"), QStringLiteral("Less Gravy")),
              QStringLiteral("Jain"));
    EXPECT_TRUE(instructionActive(QStringLiteral("LESS GRAVY"), QStringLiteral("Less Gravy")));
}

TEST(NotePresetsTest, InstructionChipsSkipBlanksAndTags) {
    // No Onion is dropped because it is already a tag, and the blank entry goes too. Less Gravy is
    // trimmed but not deduplicated, so it comes out twice.
    EXPECT_EQ(instructionChips({QStringLiteral("No Onion"), QStringLiteral(" Less Gravy "), QStringLiteral("  "),
                                QStringLiteral("Less Gravy")}),
              (QStringList{"Less Gravy", "Less Gravy"}));
}

}  // namespace
