// The assistant page headless: owner only, one question at a time, the history kept per key.
#include "features/assistant/ai_chat_screen.h"
#include "features/assistant/assistant_providers.h"
#include "features/assistant/object_names.h"

#include "core/state/provider_container.h"
#include "support/screen_harness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace features::assistant;
using testing_support::ScreenHarness;

namespace {

// Runs the real screen over fake services that work on the fixture's own members: reads lists the
// keys asked for, stored stands for the saved histories and bodies collects the requests. An
// answer is held at the gate until a test releases it, which makes the busy state observable.
class AiChatScreenTest : public ::testing::Test {
protected:
    void open(bool owner) {
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            chatIsOwnerProvider.overrideWithValue(owner),
            chatServicesProvider.overrideWithValue(ChatServices{
                [] { return std::optional<QString>("own1"); }, [] { return std::optional<QString>("b2"); },
                [this](QString key) -> QCoro::Task<QString> {
                    reads << key;
                    // A key that was never stored gives an empty string, which the screen must
                    // take as no history.
                    co_return QString(stored.value(key));
                },
                [this](QString key, QString json) -> QCoro::Task<void> {
                    stored[key] = json;
                    co_return;
                },
                [this](QByteArray body) -> QCoro::Task<ChatAnswer> {
                    // The body is recorded before the wait, so a test can look at the request
                    // while its answer is still pending.
                    bodies << body;
                    co_await gate.wait();
                    co_return ChatAnswer{true, 200, {{"success", true}, {"reply", "Today's sales: **₹401**"}}};
                }}),
        });
        screen = harness->show(new AiChatScreen(*container));
    }
    // The harness goes first, while the members the service lambdas reach through this are still
    // alive. Left to the usual reverse order of members, stored, reads, bodies and gate would be
    // destroyed before it.
    ~AiChatScreenTest() override { harness.reset(); }
    // False both for a widget that does not exist and for one that exists but is hidden, so the
    // tests do not depend on which of the two the screen does.
    bool shown(const QString &name) {
        auto *w = harness->find<QWidget>(name);
        return w && w->isVisible();
    }

    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<ScreenHarness> harness = std::make_unique<ScreenHarness>();
    AiChatScreen *screen = nullptr;
    QMap<QString, QString> stored;
    QStringList reads;
    QList<QByteArray> bodies;
    testing_support::Gate gate;
};

TEST_F(AiChatScreenTest, AManagerSeesOnlyTheOwnerOnlyText) {
    open(false);
    EXPECT_TRUE(shown(names::ownerOnly));
    EXPECT_FALSE(shown(names::input));
    EXPECT_EQ(harness->text(names::ownerOnly), kOwnerOnly);
}

TEST_F(AiChatScreenTest, OneQuestionAtATimeThenTheAnswerInBoldAndTheHistoryStored) {
    open(true);
    // The key joins the restaurant own1 and the business b2 from the overridden services, so each
    // business has a history of its own.
    EXPECT_EQ(reads, QStringList{"msgs_own1_b2"});
    EXPECT_TRUE(shown(names::empty));
    EXPECT_TRUE(shown(names::chips));
    EXPECT_FALSE(shown(names::clear));

    // Text of spaces alone is dropped before any request is made.
    screen->send("   ");
    EXPECT_TRUE(bodies.isEmpty());

    harness->click(names::chipPrefix + "0");
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_TRUE(screen->isBusy());
    EXPECT_TRUE(shown(names::typing));
    EXPECT_FALSE(shown(names::chips));
    EXPECT_FALSE(harness->find<QWidget>(names::send)->isEnabled());
    // While an answer is pending the send button is disabled, yet send() can still be called
    // directly. It has to refuse by itself and leave the typed text in the field, so the user does
    // not lose the question.
    auto *input = harness->find<QLineEdit>(names::input);
    input->setText("Low stock?");
    screen->send(input->text());
    EXPECT_EQ(bodies.size(), 1) << "a second question waits for the first answer";
    EXPECT_EQ(input->text(), QStringLiteral("Low stock?"));
    EXPECT_TRUE(stored.isEmpty()) << "a question alone is not stored";

    const QJsonObject body = QJsonDocument::fromJson(bodies.first()).object();
    EXPECT_EQ(body.value("restaurantId").toString(), QStringLiteral("own1"));
    EXPECT_EQ(body.value("businessId").toString(), QStringLiteral("b2"));
    EXPECT_EQ(body.value("messages").toArray().last().toObject().value("text").toString(), QStringLiteral("Today's sales?"));

    gate.release();
    ScreenHarness::settle();
    EXPECT_FALSE(screen->isBusy());
    EXPECT_FALSE(shown(names::typing));
    EXPECT_TRUE(shown(names::chips));
    EXPECT_TRUE(shown(names::clear));
    // Messages are named by their position in the conversation: 0 is the question and 1 the
    // answer, whose ** pair has become a bold tag.
    EXPECT_TRUE(harness->text(names::messagePrefix + "1").contains("<b style=\"font-weight:800\">₹401</b>"));
    EXPECT_EQ(harness->text(names::messagePrefix + "0"), QStringLiteral("Today's sales?"));
    ASSERT_TRUE(stored.contains("msgs_own1_b2"));
    EXPECT_EQ(QJsonDocument::fromJson(stored["msgs_own1_b2"].toUtf8()).array().size(), 2);

    harness->click(names::clear);
    EXPECT_TRUE(screen->messages().empty());
    // Clearing writes an empty array under the same key, so the old history does not return the
    // next time the page opens.
    EXPECT_EQ(stored["msgs_own1_b2"], QStringLiteral("[]"));
    EXPECT_TRUE(shown(names::empty));
}

TEST_F(AiChatScreenTest, TheStoredHistoryComesBackAndALateAnswerToAClosedPageIsDropped) {
    stored["msgs_own1_b2"] = R"([{"role":"user","text":"hi <b>"},{"role":"assistant","text":"**Hello**"}])";
    open(true);
    EXPECT_EQ(screen->messages().size(), 2u);
    // The user's own text is shown as typed, so its <b> appears as characters and not as markup.
    EXPECT_EQ(harness->text(names::messagePrefix + "0"), QStringLiteral("hi <b>"));
    screen->send("Credit dues");
    ASSERT_EQ(bodies.size(), 1);
    const QString before = stored["msgs_own1_b2"];
    // The page is deleted while its request still waits at the gate. When the answer arrives, the
    // resumed code must neither touch the deleted screen nor write to the store, so the text saved
    // under the key has to stay as it was.
    delete screen;
    gate.release();
    ScreenHarness::settle();
    EXPECT_EQ(stored["msgs_own1_b2"], before);
}

}  // namespace
