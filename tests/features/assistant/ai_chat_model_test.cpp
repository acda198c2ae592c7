// The assistant chat's rules without widgets: the history, the request, the answer texts, the
// bold spans and the typing dots.
#include "features/assistant/ai_chat_model.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace features::assistant;

namespace {

// Builds alternating questions and answers but leaves the last question unanswered, as at the
// moment of sending. numbered(3) gives q1, a1, q2, a2, q3, so n questions make 2n - 1 messages.
Conversation numbered(int questions) {
    Conversation c;
    for (int i = 1; i <= questions; ++i) {
        c.push_back({"user", QStringLiteral("q%1").arg(i)});
        if (i < questions) c.push_back({"assistant", QStringLiteral("a%1").arg(i)});
    }
    return c;
}

// A null part and an empty part give the same key. The separators stay even when both parts are
// absent, which is why the last key ends in two underscores.
TEST(AiChatModel, CacheKeysPerRestaurantAndBusiness) {
    EXPECT_EQ(chatCacheKey(QStringLiteral("own1"), QString()), QStringLiteral("msgs_own1_"));
    EXPECT_EQ(chatCacheKey(QStringLiteral("own1"), std::nullopt), QStringLiteral("msgs_own1_"));
    EXPECT_EQ(chatCacheKey(QStringLiteral("own1"), QStringLiteral("b2")), QStringLiteral("msgs_own1_b2"));
    EXPECT_EQ(chatCacheKey(std::nullopt, std::nullopt), QStringLiteral("msgs__"));
}

TEST(AiChatModel, TheTwelfthQuestionCarriesTheLastTenMessages) {
    // Twelve questions make 23 messages, at indexes 0 to 22. The last ten start at index 13, which
    // is a7, so the request may open with an assistant message: the cut goes by count and is not
    // moved to the nearest question.
    const QJsonObject body = QJsonDocument::fromJson(chatRequestBody("own1", "", numbered(12))).object();
    EXPECT_EQ(body.value("restaurantId").toString(), QStringLiteral("own1"));
    EXPECT_EQ(body.value("businessId").toString(), QString());
    const QJsonArray messages = body.value("messages").toArray();
    ASSERT_EQ(messages.size(), 10);
    EXPECT_EQ(messages.first().toObject().value("text").toString(), QStringLiteral("a7"));
    EXPECT_EQ(messages.first().toObject().value("role").toString(), QStringLiteral("assistant"));
    EXPECT_EQ(messages.at(1).toObject().value("text").toString(), QStringLiteral("q8"));
    EXPECT_EQ(messages.last().toObject().value("text").toString(), QStringLiteral("q12"));
    EXPECT_EQ(messages.last().toObject().value("role").toString(), QStringLiteral("user"));
}

TEST(AiChatModel, HistoryKeepsTheLast40AndReadsLooselyOrNotAtAll) {
    Conversation long45;
    // Even numbers are the user's and odd ones the assistant's. Of the messages 0 to 44 the oldest
    // five are dropped on the way through the JSON, so the first one kept is "5".
    for (int i = 0; i < 45; ++i) long45.push_back({i % 2 ? "assistant" : "user", QString::number(i)});
    const Conversation stored = historyFromJson(historyJson(long45));
    ASSERT_EQ(stored.size(), 40u);
    EXPECT_EQ(stored.front().text, QStringLiteral("5"));
    EXPECT_EQ(stored.back().text, QStringLiteral("44"));

    // Stored text that is empty, is not JSON or holds something other than an array reads as an
    // empty history and does not throw, so a damaged entry cannot keep the chat from opening.
    EXPECT_TRUE(historyFromJson("").empty());
    EXPECT_TRUE(historyFromJson("null").empty());
    EXPECT_TRUE(historyFromJson("{\"role\":\"user\"}").empty());
    EXPECT_TRUE(historyFromJson("not json").empty());
    // Elements that are not objects, here 7 and "x", are skipped and the rest keep their order. A
    // missing role reads as the assistant and a null text as an empty one, so two of the four
    // elements remain.
    const Conversation loose = historyFromJson(R"([{"text":"hi"}, 7, {"role":"user","text":null}, "x"])");
    ASSERT_EQ(loose.size(), 2u);
    EXPECT_EQ(loose[0], (ChatMessage{"assistant", "hi"}));
    EXPECT_EQ(loose[1], (ChatMessage{"user", ""}));
}

TEST(AiChatModel, AnswerTexts) {
    struct Case {
        const char *what;
        ChatAnswer answer;
        QString text;
    };
    // A reply counts only when the success member is true; status 200 by itself gives the kNotNow
    // text. The reply is trimmed, and a blank or absent one becomes kEmptyReply, while a refusal's
    // message is passed on with its spaces untouched.
    const Case cases[] = {
        {"a reply", {true, 200, {{"success", true}, {"reply", "  Sales **₹401**  "}}}, "Sales **₹401**"},
        {"a blank reply", {true, 200, {{"success", true}, {"reply", "  "}}}, kEmptyReply},
        {"no reply member", {true, 200, {{"success", true}}}, kEmptyReply},
        {"a refusal with a message", {true, 403, {{"success", false}, {"message", " Owner only. "}}}, " Owner only. "},
        {"a refusal without one", {true, 500, {{"success", false}}}, kNotNow},
        {"200 without success", {true, 200, {{"reply", "x"}}}, kNotNow},
        {"no answer", {false, 0, {}}, kNoConnection},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(answerText(c.answer), c.text);
    }
}

TEST(AiChatModel, BoldSpansAndEscaping) {
    const QString b = QStringLiteral("<b style=\"font-weight:800\">");
    // The message's own markup is escaped while the inserted bold tags stay real. A pair of **
    // makes a span only within one line: an unmatched ** and a pair split by a newline keep their
    // asterisks, and the newline itself becomes <br>.
    const std::pair<QString, QString> cases[] = {
        {"Sales **₹401** today", "Sales " + b + "₹401</b> today"},
        {"**a** and **b**", b + "a</b> and " + b + "b</b>"},
        {"an ** open pair", "an ** open pair"},
        {"**split\nline**", "**split<br>line**"},
        {"<script> & **<i>**", "&lt;script&gt; &amp; " + b + "&lt;i&gt;</b>"},
        {"plain", "plain"},
    };
    for (const auto &[text, html] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(richify(text), html);
    }
}

TEST(AiChatModel, TypingDotsStayBetweenTheirBoundsAndBrightenInTurn) {
    // The 1e-9 margins absorb rounding, since v is built up by adding 0.05 and that value has no
    // exact binary form.
    for (int i = 0; i < 3; ++i)
        for (double v = 0; v <= 1.0; v += 0.05) {
            const double o = typingDotOpacity(i, v);
            EXPECT_GE(o, 0.25 - 1e-9);
            EXPECT_LE(o, 0.55 + 1e-9);
        }
    // Dot 2 at v = 0 has 2v − 0.6 < 0: the non-negative remainder 0.4 gives level 0.4.
    EXPECT_NEAR(typingDotOpacity(2, 0), 0.25 + 0.6 * 0.4, 1e-9);
    // Here 2v is 0.5, and level 0.5 gives 0.25 + 0.6 × 0.5 = 0.55, the upper bound used in the
    // loop above.
    EXPECT_NEAR(typingDotOpacity(0, 0.25), 0.55, 1e-9);  // the brightest a dot gets
    EXPECT_EQ(suggestionChips().size(), 8);
    EXPECT_EQ(suggestionChips().first(), QStringLiteral("Today's sales?"));
}

}  // namespace
