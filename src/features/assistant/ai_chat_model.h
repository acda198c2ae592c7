#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace features::assistant {

// One message of the conversation: "user" for the owner's questions, "assistant" for answers.
struct ChatMessage {
    QString role;
    QString text;
    bool isUser() const { return role == QLatin1String("user"); }
    bool operator==(const ChatMessage &) const = default;
};
using Conversation = std::vector<ChatMessage>;

inline constexpr int kStoredMessages = 40;
inline constexpr int kSentMessages = 10;

// "msgs_<restaurant uid>_<business id>", each part empty when there is none.
QString chatCacheKey(const std::optional<QString> &restaurantUid, const std::optional<QString> &businessId);

// The stored history: a JSON array of {"role", "text"}; anything unreadable reads as empty.
Conversation historyFromJson(const QString &json);
// The last 40 messages as that array.
QString historyJson(const Conversation &messages);

// The request of the endpoint: the restaurant, the business and the last 10 messages.
QByteArray chatRequestBody(const QString &restaurantId, const QString &businessId, const Conversation &messages);

// How a request ended: no answer at all (no connection, the time-out, a body that is not a
// JSON object) or the status with its body.
struct ChatAnswer {
    bool answered = false;
    int status = 0;
    QJsonObject body;
};
QString answerText(const ChatAnswer &answer);

// An answer as rich text: the text HTML-escaped, every "**x**" on one line bold (weight 800)
// without its asterisks, line breaks kept.
QString richify(const QString &answer);

// The typing dots: the opacity of dot `index` (0, 1, 2) at animation value `v` (0..1).
double typingDotOpacity(int index, double v);

// The suggestion chips, in order.
const QStringList &suggestionChips();

inline const QString kOwnerOnly =
    QStringLiteral("The AI Assistant answers with the shop's money figures, so it is for the OWNER login only.");
inline const QString kNoConnection = QStringLiteral("Could not connect — check the internet and ask again.");
inline const QString kNotNow = QStringLiteral("Could not answer right now — try again shortly.");
inline const QString kEmptyReply = QStringLiteral("Didn't catch that — try asking another way?");

}  // namespace features::assistant
