/*
 * Asks a hosted chat-completions endpoint for an answer and returns its text. chatModelFrom
 * decides from the settings whether there is a model at all; the object it builds sends one POST
 * per reply and suspends until the network reply finishes. A network error or an answer without
 * text is thrown as ErrorCode::Unavailable.
 */
#include "cloud/functions/chat_model.h"

#include "cloud/value/error.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace cloud::functions {

namespace {

// Qt applies this to a transfer that moves no bytes, so it limits silence and not the whole
// exchange. When it runs out the request is aborted and reply throws through its error check.
constexpr int kAnswerWaitMs = 45'000;

class CompletionsModel final : public ChatModel {
public:
    CompletionsModel(QUrl url, QString model, QByteArray key)
        : url_(std::move(url)), model_(std::move(model)), key_(std::move(key)) {}

    // The arguments are taken by value so that the coroutine owns them across its suspension.
    QCoro::Task<QString> reply(QString instructions, QStringList questions) override {
        QJsonArray messages{QJsonObject{{QStringLiteral("role"), QStringLiteral("system")},
                                        {QStringLiteral("content"), instructions}}};
        // Each question becomes its own user message, in the order given, after the system message
        // with the instructions.
        for (const QString &q : questions)
            messages.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), q}});
        QNetworkRequest request(url_);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("Authorization", "Bearer " + key_);
        request.setTransferTimeout(kAnswerWaitMs);
        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("model"), model_},
                                                          {QStringLiteral("messages"), messages}})
                                    .toJson(QJsonDocument::Compact);
        QNetworkReply *reply = network_.post(request, body);
        co_await reply;
        // Deletion waits for the event loop, so the reply can still be read below and is released
        // on the throwing paths too.
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            throw Error(ErrorCode::Unavailable, QStringLiteral("the model did not answer: ") + reply->errorString());
        // Malformed JSON or a missing field needs no check of its own: each step then yields an
        // empty value, down to an empty text, which the next test refuses.
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        const QString text = answer.value(QStringLiteral("choices"))
                                 .toArray()
                                 .at(0)
                                 .toObject()
                                 .value(QStringLiteral("message"))
                                 .toObject()
                                 .value(QStringLiteral("content"))
                                 .toString()
                                 .trimmed();
        if (text.isEmpty()) throw Error(ErrorCode::Unavailable, QStringLiteral("the model gave an empty answer"));
        co_return text;
    }

private:
    QUrl url_;
    QString model_;
    QByteArray key_;
    QNetworkAccessManager network_;
};

}  // namespace

// Null means no model. The scheme must be https because the key travels in a request header; an
// empty model name is not checked here.
std::shared_ptr<ChatModel> chatModelFrom(const ServicesSettings &settings) {
    const QUrl url(settings.chatModelUrl);
    if (settings.chatModelUrl.isEmpty() || settings.chatModelKey.isEmpty() || url.scheme() != QLatin1String("https"))
        return nullptr;
    return std::make_shared<CompletionsModel>(url, settings.chatModelName, settings.chatModelKey);
}

}  // namespace cloud::functions
