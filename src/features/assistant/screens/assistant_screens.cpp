// The assistant chat for zerbano-screens: empty, with an answer in bold, waiting for an
// answer, and the owner-only text a manager sees.
#include "core/state/provider_container.h"
#include "features/assistant/ai_chat_screen.h"
#include "features/assistant/assistant_providers.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QCoreApplication>

#include <coroutine>

using namespace features::assistant;

namespace {

void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

struct NoAnswer {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};

const QString kHistory = QStringLiteral(
    R"([{"role":"user","text":"Today's sales?"},)"
    R"({"role":"assistant","text":"Today's sales: **₹18,450** from **62** bills."},)"
    R"({"role":"user","text":"Top items this week"},)"
    R"({"role":"assistant","text":"Top items in the last 7 days:\n1. Paneer Tikka — **48** sold, ₹12,960\n)"
    R"(2. Butter Naan — **131** sold, ₹6,550\n3. Masala Dosa — **40** sold, ₹4,800"}])");

// The owner (or `role`) with a stored history (or none) and a server that never answers.
std::function<void(FixtureRestaurant &)> signInAs(const QString &role, bool history) {
    return [role, history](FixtureRestaurant &r) {
        AuthSession session = r.ownerSession();
        session.role = role;
        r.signIn(session, {chatServicesProvider.overrideWithValue(ChatServices{
                              [] { return std::optional<QString>("owner-uid"); },
                              [] { return std::optional<QString>(); },
                              [history](QString) -> QCoro::Task<QString> { co_return history ? kHistory : QString(); },
                              [](QString, QString) -> QCoro::Task<void> { co_return; },
                              [](QByteArray) -> QCoro::Task<ChatAnswer> {
                                  co_await NoAnswer{};
                                  co_return ChatAnswer{};
                              }})});
    };
}

screens::Entry chatEntry(const QString &name, const QString &role, bool history, bool asking) {
    return screens::Entry{
        .name = name,
        .signIn = signInAs(role, history),
        .build = [](screens::Context &c) -> QWidget * { return new AiChatScreen(c.restaurant.container()); },
        .state =
            [asking](screens::Context &, QWidget *screen) {
                settle();
                if (asking) static_cast<AiChatScreen *>(screen)->send(QStringLiteral("Credit dues"));
                settle();
            }};
}

}  // namespace

void registerAssistantScreens(screens::Registry &registry) {
    registry.add(chatEntry(QStringLiteral("aiChat.empty"), QStringLiteral("admin"), false, false));
    registry.add(chatEntry(QStringLiteral("aiChat.answers"), QStringLiteral("admin"), true, false));
    registry.add(chatEntry(QStringLiteral("aiChat.typing"), QStringLiteral("admin"), true, true));
    registry.add(chatEntry(QStringLiteral("aiChat.ownerOnly"), QStringLiteral("manager"), false, false));
}
