/*
 * Turns a chat into what is stored, sent and shown, without widgets or network. Stored text goes
 * through historyFromJson into a Conversation and back through historyJson; a question leaves in
 * chatRequestBody, and what comes back becomes words through answerText. Both JSON writers share
 * messagesArray, which cuts the list to its newest entries.
 */
#include "features/assistant/ai_chat_model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace features::assistant {

QString chatCacheKey(const std::optional<QString> &restaurantUid, const std::optional<QString> &businessId) {
    // Both values go into one arg call, so a "%2" inside the first is not replaced by the second.
    // Uid "r1" without a business gives "msgs_r1_".
    return QStringLiteral("msgs_%1_%2").arg(restaurantUid.value_or(QString()), businessId.value_or(QString()));
}

Conversation historyFromJson(const QString &json) {
    if (json.isEmpty()) return {};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return {};
    Conversation out;
    for (const QJsonValue &value : doc.array()) {
        // A bad entry is skipped and the rest kept; an object without a string role counts as an
        // answer.
        if (!value.isObject()) continue;
        const QJsonObject o = value.toObject();
        const QJsonValue role = o.value(QStringLiteral("role"));
        const QJsonValue text = o.value(QStringLiteral("text"));
        out.push_back(ChatMessage{role.isString() ? role.toString() : QStringLiteral("assistant"),
                                  text.isString() ? text.toString() : QString()});
    }
    return out;
}

namespace {

QJsonArray messagesArray(const Conversation &messages, size_t last, bool normaliseRole) {
    QJsonArray array;
    // The comparison comes first because the sizes are unsigned and a shorter list would wrap
    // round. With 12 messages and last = 10 it starts at index 2.
    const size_t from = messages.size() > last ? messages.size() - last : 0;
    for (size_t i = from; i < messages.size(); ++i) {
        const ChatMessage &m = messages[i];
        // The request gets "user" or "assistant" and nothing else; the stored history keeps the
        // role as it was read.
        const QString role = normaliseRole ? (m.isUser() ? QStringLiteral("user") : QStringLiteral("assistant")) : m.role;
        array.append(QJsonObject{{QStringLiteral("role"), role}, {QStringLiteral("text"), m.text}});
    }
    return array;
}

}  // namespace

QString historyJson(const Conversation &messages) {
    return QString::fromUtf8(QJsonDocument(messagesArray(messages, kStoredMessages, false)).toJson(QJsonDocument::Compact));
}

QByteArray chatRequestBody(const QString &restaurantId, const QString &businessId, const Conversation &messages) {
    const QJsonObject body{{QStringLiteral("restaurantId"), restaurantId},
                           {QStringLiteral("businessId"), businessId},
                           {QStringLiteral("messages"), messagesArray(messages, kSentMessages, true)}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QString answerText(const ChatAnswer &answer) {
    if (!answer.answered) return kNoConnection;
    // success must be the JSON value true; the text "true" falls through to the message below.
    if (answer.status == 200 && answer.body.value(QStringLiteral("success")) == QJsonValue(true)) {
        const QString reply = answer.body.value(QStringLiteral("reply")).toVariant().toString().trimmed();
        return reply.isEmpty() ? kEmptyReply : reply;
    }
    const QString message = answer.body.value(QStringLiteral("message")).toVariant().toString();
    return message.trimmed().isEmpty() ? kNotNow : message;
}

QString richify(const QString &answer) {
    // The lazy match ends at the nearest closing pair, so a line with two bold parts gives two
    // matches.
    static const QRegularExpression pair(QStringLiteral("\\*\\*([^\\n]+?)\\*\\*"));
    QString html;
    qsizetype at = 0;
    // Escaping runs before the line breaks are put in, or the break tags would be escaped too.
    auto plain = [&](const QString &text) { html += text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")); };
    for (auto it = pair.globalMatch(answer); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        plain(answer.mid(at, m.capturedStart() - at));
        html += QStringLiteral("<b style=\"font-weight:800\">") + m.captured(1).toHtmlEscaped() + QStringLiteral("</b>");
        at = m.capturedEnd();
    }
    plain(answer.mid(at));
    return html;
}

double typingDotOpacity(int index, double v) {
    const double x = 2 * v - 0.3 * index;
    // A non-negative remainder: fmod would keep the sign of a negative x.
    const double remainder = x - std::floor(x);
    // A triangle that peaks at 0.5 in mid-cycle, so the opacity runs from 0.25 to 0.55. Dot 1 at v
    // = 0: x = -0.3, remainder 0.7, level 0.3, opacity 0.43.
    const double level = std::clamp(0.5 - std::abs(remainder - 0.5), 0.0, 1.0);
    return 0.25 + 0.6 * level;
}

const QStringList &suggestionChips() {
    static const QStringList chips = {
        QStringLiteral("Today's sales?"),        QStringLiteral("Shift-wise sales"),
        QStringLiteral("Top items this week"),   QStringLiteral("Tomorrow's prediction"),
        QStringLiteral("Low stock?"),            QStringLiteral("Credit dues"),
        QStringLiteral("This month profit"),     QStringLiteral("Yesterday vs today"),
    };
    return chips;
}

}  // namespace features::assistant
