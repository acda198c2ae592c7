/*
 * Checks the two ways to sign in on a desktop: an owner pairs with a code from the phone, and
 * staff enter a mobile number and PIN. Both first check the input locally, then ask the server,
 * and on success set the session and give the route to open. Otherwise the outcome is a message to
 * show, or nothing when the screen has been closed meanwhile. The fakes record each call, so the
 * tests can also prove that a refused input never reached the server.
 */
#include "sign_in_fakes.h"

#include "features/auth/desktop_sign_in.h"

#include "core/utils/clock.h"

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;
namespace ds = desktop_sign_in;

TEST(DesktopSignInModel, InputRulesAndTexts) {
    EXPECT_EQ(ds::codeAsTyped("win-ab12-cd34"), "WIN-AB12-CD34");
    // Seventeen letters go in and sixteen come out, in capitals: the code is cut at its longest
    // allowed length while it is being typed.
    EXPECT_EQ(ds::codeAsTyped("abcdefghijklmnopq"), "ABCDEFGHIJKLMNOP");  // a seventeenth character is refused
    EXPECT_EQ(ds::checkPairingCode("   ").value_or(""), "Enter the pairing code from your phone.");
    // An empty optional means the input is accepted. Spaces around the code do not count, whereas
    // a code of nothing but spaces is refused as missing.
    EXPECT_FALSE(ds::checkPairingCode(" WIN-1 "));
    // Eight and eleven digits: one is too short for either country and the other too long for
    // both.
    for (const char *shortOrLong : {"50123456", "98000000123"})
        EXPECT_EQ(ds::checkStaffInput(shortOrLong, "1234").value_or(""),
                  "Enter the 10-digit (India) or 9-digit (UAE) mobile number.")
            << shortOrLong;
    EXPECT_FALSE(ds::checkStaffInput("9800000012", "1234")) << "an Indian mobile";
    EXPECT_EQ(ds::checkStaffInput("501234567", "123").value_or(""), "Enter the 4-digit PIN.");
    EXPECT_FALSE(ds::checkStaffInput(" 501234567 ", "1234"));
    EXPECT_EQ(ds::textsFor(ds::Mode::owner).button, "Pair & Sign in");
    EXPECT_EQ(ds::textsFor(ds::Mode::staff).note,
              "Sign in with your mobile + 4-digit PIN (set by the owner in Manage Staff).");
}

class DesktopSignIn : public ::testing::Test {
protected:
    // Runs the pairing to its end in one call, which suits the tests that need no clock. The one
    // that measures the wait starts the task itself and steps the clock.
    SignInOutcome pair(const QString &code) { return runTask(ds::pair(w.container, w.services, code, w.isShown)); }
    SignInOutcome staff(const QString &mobile, const QString &pin) {
        return runTask(ds::staffLogin(w.container, w.services, mobile, pin, w.isShown));
    }
    ScopedManualClock clock;
    FlowWorld w;
};

TEST_F(DesktopSignIn, PairingSignsTheOwnerInAndRestores) {
    // The answer holds no more than success, token and restaurant uid. The session fills in the
    // rest with defaults: the name "Restaurant", the country IN and an empty business id.
    w.fake->pairing = {200, QJsonObject{{"success", true}, {"token", "tok"}, {"restaurantUid", "own1"}}};
    w.fake->lastOwner = "someone-else";
    EXPECT_EQ(pair("  win-ab12-cd34 "), SignInOutcome::open("/dashboard"));
    // The code reaches the server trimmed and in capitals, whatever was typed.
    EXPECT_EQ(w.fake->pairedCodes, QStringList{"WIN-AB12-CD34"});
    EXPECT_EQ(w.fake->tokens, QStringList{"tok"});
    EXPECT_EQ(w.fake->clears, 1);  // another owner's data goes first
    const auto session = w.container.read(authProvider);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->name, "Restaurant");
    EXPECT_EQ(session->country, "IN");
    EXPECT_EQ(session->activeBusinessId, "");
    EXPECT_EQ(session->role, "admin");
    ASSERT_EQ(w.fake->restores.size(), 1u);
    EXPECT_EQ(w.fake->restores[0].overrideUid.value_or(""), "own1");
}

TEST_F(DesktopSignIn, ARestoreLongerThanFifteenSecondsDoesNotHoldTheScreen) {
    w.fake->pairing = {200, QJsonObject{{"success", true},
                                        {"token", "tok"},
                                        {"restaurantUid", "own1"},
                                        {"name", "Cafe"},
                                        {"country", "AE"},
                                        {"businessId", "b2"}}};
    // No duration means that this restore does not finish by itself. The sign-in is still open at
    // 14,999 ms and completes at 15,000 ms, so a stalled restore delays the dashboard by fifteen
    // seconds at most.
    w.fake->restoreTakesMs = std::nullopt;
    auto r = started(ds::pair(w.container, w.services, "WIN-1", w.isShown));
    clock->advance(14'999);
    EXPECT_FALSE(*r);
    clock->advance(1);
    // If the task had not finished, value_or would supply a default outcome, so the check would
    // fail with a readable difference and not read an empty optional.
    EXPECT_EQ(r->value_or(SignInOutcome{}), SignInOutcome::open("/dashboard"));
    EXPECT_EQ(w.container.read(authProvider)->activeBusinessId, "b2");
    EXPECT_EQ(w.fake->clears, 0);
}

TEST_F(DesktopSignIn, PairingRefusalsAndFailures) {
    EXPECT_EQ(pair(" "), SignInOutcome::show("Enter the pairing code from your phone."));
    EXPECT_TRUE(w.fake->pairedCodes.isEmpty());
    // A refusal shows the server's own message when there is one and a general text otherwise. A
    // success without the restaurant uid counts as a bad response, and status 200 without a body
    // is treated like a failed connection.
    struct Case {
        cloud::EndpointAnswer answer;
        QString message;
    } cases[] = {
        {{404,
          QJsonObject{{"success", false}, {"message", "This code is not valid. Generate a new one on your phone."}}},
         "This code is not valid. Generate a new one on your phone."},
        {{410, QJsonObject{{"message", "This code has expired. Generate a new one on your phone."}}},
         "This code has expired. Generate a new one on your phone."},
        {{429, QJsonObject{{"message", "Too many attempts. Wait a few minutes and try again."}}},
         "Too many attempts. Wait a few minutes and try again."},
        {{500, std::nullopt}, "Pairing failed. Try again."},
        {{200, QJsonObject{{"success", false}}}, "Pairing failed. Try again."},
        {{200, QJsonObject{{"success", true}, {"token", "t"}}}, "Pairing failed (bad server response). Try again."},
        {{200, std::nullopt}, "Could not connect. Check your internet and try again."},
    };
    for (const Case &c : cases) {
        w.fake->pairing = c.answer;
        EXPECT_EQ(pair("WIN-1"), SignInOutcome::show(c.message)) << c.message.toStdString();
    }
    // Here the call itself fails and gives no answer at all; the user sees the same text as for an
    // empty body.
    w.fake->pairingFails = true;
    EXPECT_EQ(pair("WIN-1"), SignInOutcome::show("Could not connect. Check your internet and try again."));
    // These two checks cover all the cases above at once: none of them left a session behind or
    // used a token to sign in.
    EXPECT_FALSE(w.container.read(authProvider));
    EXPECT_TRUE(w.fake->tokens.isEmpty());
}

TEST_F(DesktopSignIn, StaffRolesAndTheirHomes) {
    // Eight digits are refused on the spot, and the count of server calls confirms that no request
    // was made.
    EXPECT_EQ(staff("50123456", "1234"),
              SignInOutcome::show("Enter the 10-digit (India) or 9-digit (UAE) mobile number."));
    EXPECT_EQ(w.fake->serverAsked, 0);

    // The manager and the cashier below are copies of this member with some fields replaced, so
    // whatever is not set again there stays the same for all three.
    StaffMember waiter;
    waiter.id = "s1";
    waiter.role = StaffRole::waiter;
    w.fake->server = StaffLoginResult{waiter, std::nullopt, "own1", "b1"};
    EXPECT_EQ(staff("501234567", "1234"),
              SignInOutcome::show(
                  "Only a cashier or manager can sign in here. Waiters and kitchen staff use their own app."));
    // The server accepted the number and PIN, so a sign-in already exists when the role turns out
    // to be unsuitable. It has to be undone, and no session may be left behind.
    EXPECT_EQ(w.fake->signOuts, 1);
    EXPECT_FALSE(w.container.read(authProvider));
    EXPECT_FALSE(w.fake->serverRole);  // no role is asked for

    StaffMember manager = waiter;
    manager.role = StaffRole::manager;
    manager.name = "Meera";
    manager.allowedScreens = QStringList{"menu"};
    w.fake->server = StaffLoginResult{manager, std::nullopt, "own1", std::nullopt};
    EXPECT_EQ(staff("501234567", "1234"), SignInOutcome::open("/dashboard"));
    auto session = w.container.read(authProvider);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->role, "manager");
    // The country follows from the length of the number: nine digits give AE here, and the
    // ten-digit number in the next test gives IN.
    EXPECT_EQ(session->country, "AE");
    // The server named no business for this manager; the session stores that as an empty id.
    EXPECT_EQ(session->activeBusinessId, "");
    EXPECT_EQ(session->phone, "501234567");
    EXPECT_EQ(session->allowedScreens.value_or(QStringList{}), QStringList{"menu"});

    StaffMember cashier = waiter;
    cashier.role = StaffRole::cashier;
    w.fake->server = StaffLoginResult{cashier, std::nullopt, "own1", "b1"};
    EXPECT_EQ(staff("501234567", "1234"), SignInOutcome::open("/cashier"));

    // A result with neither a staff member nor a restaurant gives the general failure text and
    // opens no route.
    w.fake->server = StaffLoginResult{};
    EXPECT_EQ(staff("501234567", "1234"), SignInOutcome::show("Sign-in failed. Try again."));
}

TEST_F(DesktopSignIn, AnIndianCashierSignsInByTenDigitMobile) {
    StaffMember cashier;
    cashier.id = "s2";
    cashier.role = StaffRole::cashier;
    w.fake->server = StaffLoginResult{cashier, std::nullopt, "own1", "b1"};
    EXPECT_EQ(staff("9800000012", "1234"), SignInOutcome::open("/cashier"));
    auto session = w.container.read(authProvider);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->phone, "9800000012");
    EXPECT_EQ(session->country, "IN");
}

TEST_F(DesktopSignIn, NothingHappensOnAClosedScreen) {
    w.fake->pairing = {404, QJsonObject{{"message", "gone"}}};
    // The flow asks whether the screen is still shown before reporting back. The refusal's message
    // "gone" is therefore dropped and the outcome says that the user has left.
    w.shown = false;
    EXPECT_EQ(pair("WIN-1"), SignInOutcome::left());
}

}  // namespace
