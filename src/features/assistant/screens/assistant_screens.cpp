// The assistant chat for zerbano-screens: empty, with an answer in bold, waiting for an
// answer, and the owner-only text a manager sees.
#include "core/region/region_config.h"
#include "core/state/provider_container.h"
#include "features/assistant/ai_chat_screen.h"
#include "features/assistant/assistant_providers.h"
#include "tools/screens/fixture/fixture_day.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <coroutine>

using namespace features::assistant;

namespace {

using screens::settle;

using NoAnswer = screens::NoAnswer<>;

// A stored chat about the restaurant's own day: today's sales as the dashboard counts them and
// the week's best sellers as the item report does, in the region's money.
QString historyOf(const QString &country) {
    // Amounts are written in the region's own money format, so the picture changes with the
    // country.
    const RegionConfig &region = RegionConfig::fromCountry(country);
    const features::dashboard::DashboardData today = fixture_day::todaysFigures();
    QString top = QStringLiteral("Top items in the last 7 days:");
    const std::vector<bill_stats::ItemSales> items = fixture_day::bestSellersOfTheWeek();
    // At most three lines, fewer if the week sold fewer items. Each keeps its bold part within the
    // line, as richify does not match bold across a line break.
    for (std::size_t i = 0; i < items.size() && i < 3; ++i)
        top += QStringLiteral("\n%1. %2 — **%3** sold, %4")
                   .arg(i + 1)
                   .arg(items[i].name)
                   .arg(items[i].qty)
                   .arg(region.money(items[i].revenue));
    const auto said = [](const char *role, const QString &text) {
        return QJsonObject{{QStringLiteral("role"), QString::fromLatin1(role)}, {QStringLiteral("text"), text}};
    };
    // The same shape as historyFromJson reads, so the screen restores it like a real stored chat:
    // two questions, each with its answer.
    const QJsonArray chat{
        said("user", QStringLiteral("Today's sales?")),
        said("assistant", QStringLiteral("Today's sales: **%1** from **%2** bills.")
                              .arg(region.money(today.totalSales))
                              .arg(today.billCount)),
        said("user", QStringLiteral("Top items this week")), said("assistant", top)};
    return QString::fromUtf8(QJsonDocument(chat).toJson(QJsonDocument::Compact));
}

// The owner (or `role`) with a stored history (or none) and a server that never answers.
std::function<void(FixtureRestaurant &)> signInAs(const QString &role, bool history) {
    // Captures by value, because this function runs after signInAs has returned.
    return [role, history](FixtureRestaurant &r) {
        // Built here and not in signInAs, as the country is known once the restaurant is given.
        // Without a history, the empty string leaves the chat on its empty page.
        const QString stored = history ? historyOf(r.country()) : QString();
        // Starts from the owner's session and changes the role alone; with a role other than
        // "admin", chatIsOwnerProvider gives false.
        AuthSession session = r.ownerSession();
        session.role = role;
        r.signIn(session, {chatServicesProvider.overrideWithValue(ChatServices{
                              [] { return std::optional<QString>("owner-uid"); },
                              [] { return std::optional<QString>(); },
                              [stored](QString) -> QCoro::Task<QString> { co_return stored; },
                              [](QString, QString) -> QCoro::Task<void> { co_return; },
                              [](QByteArray) -> QCoro::Task<ChatAnswer> {
                                  // Never resumes, so the screen stays busy and the typing row
                                  // stays in the picture.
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
                // Lets restore finish first, so a question sent next lands below the stored
                // messages.
                settle();
                // The cast holds because build above returns an AiChatScreen.
                if (asking) static_cast<AiChatScreen *>(screen)->send(QStringLiteral("Credit dues"));
                // Gives the layout and the queued jump to the end time to run after the question.
                settle();
            }};
}

}  // namespace

void registerAssistantScreens(screens::Registry &registry) {
    registry.add(chatEntry(QStringLiteral("aiChat.empty"), QStringLiteral("admin"), false, false));
    registry.add(chatEntry(QStringLiteral("aiChat.answers"), QStringLiteral("admin"), true, false));
    // The stored chat plus a question left unanswered, which hides the chips and shows the dots.
    registry.add(chatEntry(QStringLiteral("aiChat.typing"), QStringLiteral("admin"), true, true));
    // The manager's role leaves the outer stack on page 0, where a history would not be seen, so
    // none is given.
    registry.add(chatEntry(QStringLiteral("aiChat.ownerOnly"), QStringLiteral("manager"), false, false));
}
