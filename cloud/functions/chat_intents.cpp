/*
 * Sorts an owner's question into one ChatIntent by looking for listed words, with no language
 * model involved. intentOf first reduces the text to blank-separated lower-case words, then walks
 * a fixed chain of tests in which the first match wins, so the order of the tests is part of the
 * rules. billNumberIn works on the raw question instead, because it needs the punctuation and
 * letter case that the reduction drops.
 */
#include "cloud/functions/chat_intents.h"

#include <QRegularExpression>
#include <QStringList>

namespace cloud::functions {

namespace {

// Lower case, every run of other characters one blank, with blanks at both ends, so that a
// word is found as " word ".
QString wordsOf(const QString &question) {
    // Marks are kept beside letters because Tamil vowel signs and the pulli are marks; without
    // \p{M} a word such as இன்று would be cut into pieces and match no list. "Today's sales?"
    // becomes " today s sales ".
    static const QRegularExpression others(QStringLiteral("[^\\p{L}\\p{M}\\p{N}#]+"));
    return QLatin1Char(' ') + question.toLower().replace(others, QStringLiteral(" ")).trimmed() + QLatin1Char(' ');
}

// The blanks around each entry stop matches inside words: "due" is not found in " residue ". An
// entry ending in "*" drops only the closing blank, so "sale*" finds " sales " but not " wholesale
// ".
bool hasAny(const QString &words, const QStringList &list) {
    for (const QString &w : list) {
        if (w.endsWith(QLatin1Char('*'))) {
            if (words.contains(QLatin1Char(' ') + w.chopped(1))) return true;
        } else if (words.contains(QLatin1Char(' ') + w + QLatin1Char(' '))) {
            return true;
        }
    }
    return false;
}

// "word*" also matches longer words that start with it.
const QStringList kToday = {"today*", "inniki", "inniku", "innaiku", "innaikku", "இன்று", "இன்னைக்கு", "இன்றைய"};
const QStringList kYesterday = {"yesterday*", "nethu", "nethiku", "netru", "நேற்று", "நேத்து"};
// "sold" stands here and in kItems: "most sold" has a kTop word too and becomes topItems, while
// "sold" alone falls through to todaySales.
const QStringList kSales = {"sale*", "sold", "revenue", "business", "collection*", "takings", "income",
                            "vyabaram", "vyaparam", "evlo", "evvalavu", "விற்பனை", "வியாபாரம்", "எவ்வளவு"};
const QStringList kShift = {"shift*", "session*", "ஷிப்ட்"};
const QStringList kTop = {"top", "best*", "popular", "most", "fast*", "selling"};
const QStringList kItems = {"item*", "dish*", "product*", "menu", "sold"};
const QStringList kTomorrow = {"tomorrow*", "predict*", "forecast*", "expect*", "naalaiku", "naalaikku", "nalaiku",
                               "நாளை", "நாளைக்கு"};
const QStringList kStock = {"stock*", "inventory", "restock*", "ஸ்டாக்", "கையிருப்பு"};
const QStringList kCredit = {"credit*", "due*", "owe*", "outstanding", "baaki", "baki", "kadan",
                             "கடன்", "பாக்கி"};
const QStringList kProfit = {"profit*", "margin", "labam", "laabam", "லாபம்"};
const QStringList kCompare = {"vs", "versus", "compare*", "comparison"};
const QStringList kBill = {"bill*", "invoice*", "receipt*", "பில்"};

}  // namespace

// Patterns are tried in order, so a number after a bill word beats an earlier bare "#": "#45 bill
// 123" gives "123". The capture keeps up to four letters and a dash, as in "A-17", in the case
// typed.
std::optional<QString> billNumberIn(const QString &question) {
    static const QRegularExpression named(
        QStringLiteral("(?:bill|invoice|receipt|பில்)\\s*(?:no\\.?|number|num|#)?\\s*[:#]?\\s*([A-Za-z]{0,4}-?\\d+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression hashed(QStringLiteral("#\\s*([A-Za-z]{0,4}-?\\d+)"));
    for (const auto *pattern : {&named, &hashed}) {
        const QRegularExpressionMatch m = pattern->match(question);
        if (m.hasMatch()) return m.captured(1);
    }
    return std::nullopt;
}

// Narrow subjects are tested before broad ones. "Shift sales today" holds shift, sales and today
// words and must reach kShift before the todaySales line, which accepts a day word or a sales word
// alone.
ChatIntent intentOf(const QString &question) {
    const QString words = wordsOf(question);
    // A day or profit word overrides the number, so "bill 500 today" ends as todaySales.
    if (billNumberIn(question) && !hasAny(words, kToday + kYesterday + kProfit)) return ChatIntent::billLookup;
    if (hasAny(words, kYesterday) && (hasAny(words, kToday) || hasAny(words, kCompare)))
        return ChatIntent::yesterdayVsToday;
    if (hasAny(words, kTomorrow)) return ChatIntent::tomorrowPrediction;
    if (hasAny(words, kProfit)) return ChatIntent::monthProfit;
    if (hasAny(words, kStock)) return ChatIntent::lowStock;
    if (hasAny(words, kCredit)) return ChatIntent::creditDues;
    if (hasAny(words, kShift)) return ChatIntent::shiftSales;
    if (hasAny(words, kTop) && hasAny(words, kItems)) return ChatIntent::topItems;
    if (hasAny(words, kToday) || hasAny(words, kSales)) return ChatIntent::todaySales;
    return ChatIntent::unknown;
}

// The topics follow the branches of intentOf and the quoted questions are meant to be typed back,
// so a changed word list or branch needs a look here too.
QString helpReply() {
    return QStringLiteral(
        "I answer from this restaurant's own records. Ask me:\n"
        "• **Today's sales** (also \"inniku evlo sales?\")\n"
        "• **Shift-wise sales** for today\n"
        "• **Top items this week**\n"
        "• **Tomorrow's prediction**, from the last four same weekdays\n"
        "• **Low stock** items\n"
        "• **Credit dues** customers owe\n"
        "• **This month profit** (sales − expenses − stock used)\n"
        "• **Yesterday vs today**\n"
        "• a bill by its number, like \"bill 123\"");
}

}  // namespace cloud::functions
