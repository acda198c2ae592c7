/*
 * Answers an owner's chat question about one of his businesses. ask() settles who is asking and
 * about which business, spends the rate limits, and only then looks at the messages; the wording
 * of the last one decides the path. A recognised question is answered from ShopFigures alone,
 * while others go to the language model together with a fixed set of figures. Refusals are JSON
 * replies with a status, but errors that ask() does not expect are thrown on to its caller.
 */
#include "cloud/functions/pos_chat.h"

#include "cloud/auth/server_docs.h"
#include "cloud/engine/resume_point.h"
#include "cloud/functions/caller_scope.h"
#include "cloud/functions/chat_figures.h"
#include "cloud/functions/chat_intents.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"

#include <QJsonArray>

#include <algorithm>

namespace cloud::functions {

namespace {

web::Response refuse(int status, const QString &message) {
    return web::Response::json(status, {{QStringLiteral("success"), false}, {QStringLiteral("message"), message}});
}

web::Response replied(const QString &reply) {
    return web::Response::json(200, {{QStringLiteral("success"), true}, {QStringLiteral("reply"), reply}});
}

const QString kSignInAgain = QStringLiteral("Please sign in again as the owner.");

// What the model is told: the rules of the answer and the figures the server read.
QString instructionsFor(ShopFigures &figures) {
    // The four figures come from the same answer() that serves recognised questions, so both paths
    // speak from the same numbers. Working them out can exceed the read budget and throw, which
    // ask() catches. One arg() call fills all four places, so a "%2" within a figure stays as
    // text.
    return QStringLiteral(
               "You are the assistant of one restaurant's owner in a point-of-sale app. Answer briefly, in the "
               "language of the question (English, Tamil or Tanglish). Use only the figures below; when they do "
               "not answer the question, say so. Put figures in **bold**.\n\n%1\n\n%2\n\n%3\n\n%4")
        .arg(figures.answer(ChatIntent::todaySales, {}), figures.answer(ChatIntent::yesterdayVsToday, {}),
             figures.answer(ChatIntent::monthProfit, {}), figures.answer(ChatIntent::creditDues, {}));
}

}  // namespace

PosChat::PosChat(FunctionContext context, std::shared_ptr<ChatModel> model)
    : context_(context),
      model_(std::move(model)),
      perOwner_(context.engine, QStringLiteral("posChatPerOwner"), kQuestionsPerOwner, kWindowMs),
      perAddress_(context.engine, QStringLiteral("posChatPerAddress"), kQuestionsPerAddress, kWindowMs) {}

QCoro::Task<web::Response> PosChat::ask(web::Request request, Caller caller) {
    if (caller.uid.isEmpty()) co_return refuse(401, kSignInAgain);
    try {
        requireOwner(caller);
    } catch (const Error &) {
        co_return refuse(403, QStringLiteral("The AI Assistant is for the owner login only."));
    }
    const auto body = request.jsonBody();
    if (!body) co_return refuse(400, QStringLiteral("The question could not be read."));
    const QString restaurantId = body->value(QStringLiteral("restaurantId")).toString().trimmed();
    const QString businessId = body->value(QStringLiteral("businessId")).toString().trimmed();
    if (restaurantId != caller.uid)
        co_return refuse(403, QStringLiteral("The assistant answers only about your own restaurant."));
    // No businessId means the root business. Another must be a plain id before it goes into a
    // path, and its root document must exist; both failures get the same answer.
    if (!businessId.isEmpty() &&
        (!isPlainId(businessId) || !server_docs::get(context_.engine, CallerScope{caller.uid, businessId}.rootPath())))
        co_return refuse(403, QStringLiteral("This business is not one of yours."));
    // Both budgets are spent by every question that gets this far.
    const bool ownerRoom = perOwner_.tryAcquire(caller.uid);
    // Taken into its own variable rather than joined with &&, which would leave the address
    // uncharged whenever the owner's limit was already used up.
    const bool addressRoom = perAddress_.tryAcquire(auth::addressBlock(request.remoteAddress));
    if (!ownerRoom || !addressRoom)
        co_return refuse(429, QStringLiteral("Too many questions at once — wait a minute and ask again."));

    QStringList questions;
    const QJsonArray messages = body->value(QStringLiteral("messages")).toArray();
    // Only the last ten messages count, whoever wrote them: with 12 the loop starts at index 2. Of
    // these the user's own are kept, so earlier replies are not passed to the model.
    for (qsizetype i = std::max<qsizetype>(0, messages.size() - 10); i < messages.size(); ++i) {
        const QJsonObject m = messages.at(i).toObject();
        if (m.value(QStringLiteral("role")).toString() == QLatin1String("user"))
            questions << m.value(QStringLiteral("text")).toString().left(kLongestQuestion);
    }
    const QJsonObject last = messages.isEmpty() ? QJsonObject() : messages.last().toObject();
    const QString question = last.value(QStringLiteral("text")).toString().trimmed();
    if (last.value(QStringLiteral("role")).toString() != QLatin1String("user") || question.isEmpty())
        co_return refuse(400, QStringLiteral("Ask a question first."));
    // Older questions were cut to the limit above, but the current one is refused, as a cut could
    // change what it asks.
    if (question.size() > kLongestQuestion) co_return refuse(400, QStringLiteral("That question is too long."));

    ShopFigures figures(context_.engine, CallerScope{caller.uid, businessId}.rootPath(),
                        Clock::instance().nowMicros() / 1000, FigureReads{caller.uid, &pace_, meter_.get()});
    const ChatIntent intent = intentOf(question);
    // Decided before any figure is worked out, so a server without a model does not do that work
    // for a question it cannot answer.
    if (!model_ && intent == ChatIntent::unknown)
        co_return refuse(
            503, QStringLiteral("No AI model is set up on this server for other questions yet.\n\n") + helpReply());
    QString figured;
    try {
        figured = intent != ChatIntent::unknown ? figures.answer(intent, question) : instructionsFor(figures);
    } catch (const Error &e) {
        // The restaurant has read past its read budget: the same answer as too many questions.
        if (e.code() != ErrorCode::Unavailable) throw;
        co_return refuse(429, QStringLiteral("Too many questions at once — wait a minute and ask again."));
    }
    if (intent != ChatIntent::unknown) co_return replied(figured);
    const QString instructions = figured;
    // The lambda holds its own share of the model and copies of the texts, so they last through
    // the call whatever becomes of this object. A failure is logged with its reason, while the
    // owner gets only the general 503 below.
    try {
        // The model is asked over the network, from the event loop.
        auto answering = engine::onEventLoop<QString>(
            [model = model_, instructions, questions] { return model->reply(instructions, questions); });
        co_return replied(co_await answering);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[Functions] posChat model failed: %1").arg(QString::fromUtf8(e.what())));
    }
    co_return refuse(503, QStringLiteral("The AI model did not answer — try again shortly."));
}

}  // namespace cloud::functions
