/*
 * Live side of the chat: keeps histories in a local box, posts questions to the cloud function and
 * tells whether the session is the owner's. liveChatServices bundles the box and the cloud as
 * functions for the screen. A question first waits for a token, then for the post; a failure on
 * the way ends as an empty token or an unanswered ChatAnswer, while box errors go on to the
 * caller.
 */
#include "features/assistant/assistant_log.h"
#include "features/assistant/assistant_providers.h"

#include "cloud/client/services/auth_client.h"
#include "cloud/client/services/functions_client.h"
#include "core/database/database_service.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "core/utils/result.h"
#include "features/auth/auth_providers.h"

#include <QJsonDocument>

namespace features::assistant {

namespace {

const QString kBox = QStringLiteral("ai_chat_cache");
constexpr int64_t kTokenWaitMs = 8'000;
constexpr int64_t kAnswerWaitMs = 60'000;

QCoro::Task<QString> readBox(QString key) {
    auto opening = DatabaseService::store().openUntypedBox(kBox);
    box::UntypedBox *box = co_await opening;
    const box::Value value = box->get(key);
    // A key with nothing stored reads as the empty string, which historyFromJson turns into an
    // empty conversation.
    co_return value.isAbsent() ? QString() : value.toText("chat history");
}

QCoro::Task<void> writeBox(QString key, QString json) {
    auto opening = DatabaseService::store().openUntypedBox(kBox);
    box::UntypedBox *box = co_await opening;
    auto storing = box->put(key, box::Value(std::move(json)));
    co_await storing;
}

QCoro::Task<QString> tokenOf(std::shared_ptr<cloud::AuthClient> auth) {
    if (!auth) co_return QString();
    try {
        auto reading = async::withTimeout(auth->getIdToken(false), kTokenWaitMs);
        const std::optional<QString> token = co_await reading;
        co_return token.value_or(QString());
    } catch (...) {
        // No signed-in user: the server decides what it answers without a token.
        co_return QString();
    }
}

QCoro::Task<ChatAnswer> askServer(std::shared_ptr<cloud::FunctionsClient> functions,
                                  std::shared_ptr<cloud::AuthClient> auth, QByteArray body) {
    if (!functions) co_return ChatAnswer{};
    // The token's wait is separate from the answer's: up to 8 s here and 60 s below, so about 68 s
    // at the most.
    auto asking = tokenOf(auth);
    const QString token = co_await asking;
    try {
        auto posting =
            async::withTimeout(functions->post(QStringLiteral("posChat"), body, token, kAnswerWaitMs), kAnswerWaitMs);
        const std::optional<cloud::EndpointAnswer> answer = co_await posting;
        // A reply with an error status still counts as answered if it has a body; answerText picks
        // the words for it.
        if (!answer || !answer->body) co_return ChatAnswer{};
        co_return ChatAnswer{true, answer->status, *answer->body};
    } catch (...) {
        assistantLog(QStringLiteral("posChat not reached: %1").arg(utils::currentCause()));
    }
    co_return ChatAnswer{};
}

}  // namespace

const state::Provider<bool> chatIsOwnerProvider(QStringLiteral("chatIsOwner"), [](state::Ref &ref) {
    // Without a session the result is false, so the chat stays shut until an "admin" session is
    // there.
    const auto &session = ref.watch(authProvider);
    return session.has_value() && session->role == QLatin1String("admin");
});

ChatServices liveChatServices(state::Ref &ref) {
    // The ask function below holds both pointers, so the clients live at least as long as the
    // services do.
    std::shared_ptr<cloud::FunctionsClient> functions = ref.read(cloudFunctionsProvider);
    std::shared_ptr<cloud::AuthClient> authClient = ref.read(cloudAuthProvider);
    return ChatServices{
        [] { return FirebaseService::safeRestaurantUid(); },
        [] { return FirebaseService::activeBusinessId(); },
        readBox,
        writeBox,
        [functions, authClient](QByteArray body) { return askServer(functions, authClient, std::move(body)); },
    };
}

}  // namespace features::assistant
