/*
 * Covers the tablet sign-in in two layers. The model functions are called directly: they turn
 * typed text into a national number, choose the hint for it and look up texts and routes by role.
 * The staff flow runs signIn against a fake that holds a roster answer and a server answer, with
 * the server needed only when the roster has no match. Results are read from the returned outcome,
 * the providers and the fake's counters.
 */
#include "sign_in_fakes.h"

#include "features/auth/current_staff.h"
#include "features/auth/staff_pin_sign_in.h"
#include "features/auth/tablet_sign_in_model.h"

#include "core/region/region_config.h"
#include "core/utils/clock.h"

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;
using namespace tablet_sign_in;

// Leading zeros go before the dial code is looked for, and the dial code goes only if the number
// is longer than the national length. 00971501234567 becomes 971501234567, whose twelve digits
// exceed nine, and then 501234567.
TEST(TabletSignInModel, NationalNumberFormatter) {
    struct Case {
        QString typed;
        QString dial;
        int length;
        QString expected;
    } cases[] = {
        {"+91 98765 43210", "91", 10, "9876543210"},  // pasted with dial code and blanks
        {"0501234567", "971", 9, "501234567"},        // UAE number with a leading zero
        {"9198765432", "91", 10, "9198765432"},       // ten digits beginning 91 stay
        {"91987654321", "91", 10, "987654321"},       // an eleventh digit strips the 91
        {"00971501234567", "971", 9, "501234567"},
        {"9876543210", "971", 9, "987654321"},  // the length limit runs last
    };
    for (const Case &c : cases)
        EXPECT_EQ(numberAsTyped(c.typed, c.dial, c.length), c.expected) << c.typed.toStdString();
    const Edit edit = formatNationalNumber("0050", 4, "971", 9);
    EXPECT_EQ(edit.text, "50");
    // Two zeros were dropped in front of the cursor, so it moves from 4 to 2; left at 4 it would
    // lie beyond the text.
    EXPECT_EQ(edit.cursor, 2);
    EXPECT_EQ(formatNationalNumber("", 0, "91", 10).text, "");
}

TEST(TabletSignInModel, MobileHint) {
    const RegionConfig &in = RegionConfig::india();
    const RegionConfig &ae = RegionConfig::uae();
    EXPECT_FALSE(mobileHint("", in));
    // The flag is false for a mere countdown of missing digits and true for a number that cannot
    // be a mobile. One missing digit takes the singular.
    EXPECT_EQ(mobileHint("987654321", in), (MobileHint{false, "1 more digit"}));
    EXPECT_EQ(mobileHint("98765", in), (MobileHint{false, "5 more digits"}));
    EXPECT_FALSE(mobileHint("9876543210", in));
    EXPECT_EQ(mobileHint("4", ae),
              (MobileHint{true,
                          "UAE mobiles start 50, 52, 54, 55, 56 or 58. A number beginning 4 is a landline and "
                          "cannot receive an OTP."}));
    EXPECT_FALSE(mobileHint("9876543210", ae)->text.contains("more digit"));  // 10 digits in the UAE
    // Ten digits are one too many for the UAE, yet a valid start of 50 brings no hint.
    EXPECT_FALSE(mobileHint("5012345678", ae));
    EXPECT_EQ(placeholderOf(in), "98765 43210");
    EXPECT_EQ(placeholderOf(ae), "50 123 4567");
    EXPECT_EQ(adminLengthMessage(10), "Enter valid 10-digit mobile number");
    EXPECT_EQ(staffLengthMessage(9), "Enter 9-digit mobile number");
}

TEST(TabletSignInModel, RoleTable) {
    EXPECT_EQ(lookOf(LoginRole::admin).button, "SEND OTP");
    EXPECT_EQ(lookOf(LoginRole::admin).busy, "Sending…");
    EXPECT_EQ(lookOf(LoginRole::kitchen).accent, 0xFFFB923Cu);
    EXPECT_EQ(lookOf(LoginRole::deliveryBoy).caption, "DELIVERY LOGIN");
    // The session keeps the word "delivery" while the lookup asks for StaffRole::deliveryBoy, so
    // the two must not be mixed up.
    EXPECT_EQ(staffTabOf(LoginRole::deliveryBoy).sessionRole, "delivery");
    EXPECT_EQ(staffTabOf(LoginRole::deliveryBoy).askedRole, StaffRole::deliveryBoy);
    EXPECT_EQ(staffTabOf(LoginRole::kitchen).home, "/kitchen/orders");
}

class StaffPinSignIn : public ::testing::Test {
protected:
    SignInOutcome signIn(LoginRole role) {
        return runTask(staff_pin_sign_in::signIn(w.container, w.services, role, "501234567", "1234", w.isShown));
    }
    static StaffMember member(const QString &id, const QString &name) {
        StaffMember m;
        m.id = id;
        m.name = name;
        return m;
    }
    // Members are built in this order and destroyed in reverse, so the manual clock is in place
    // before w exists and outlasts it.
    ScopedManualClock clock;
    FlowWorld w;
};

TEST_F(StaffPinSignIn, ARosterMatchKeepsTheSessionAndTheData) {
    w.fake->roster = StaffLoginResult{member("s1", "Ravi")};
    EXPECT_EQ(signIn(LoginRole::waiter), SignInOutcome::open("/waiter/tables"));
    EXPECT_EQ(w.fake->serverAsked, 0);
    // A roster match sets the current waiter and nothing else: no session is stored, nothing is
    // cleared and no restore starts.
    EXPECT_FALSE(w.container.read(authProvider));
    EXPECT_TRUE(w.fake->restores.empty());
    EXPECT_EQ(w.fake->clears, 0);
    EXPECT_EQ(w.container.read(currentWaiterProvider)->name, "Ravi");
}

TEST_F(StaffPinSignIn, AServerSignInStoresTheSessionAndRefillsInTheBackground) {
    w.fake->server = StaffLoginResult{member("s2", "Asha"), std::nullopt, "own2", "b9"};
    // The last owner differs from own2, which the server names, and the local data is cleared
    // once.
    w.fake->lastOwner = "own1";
    w.fake->restoreTakesMs = std::nullopt;
    // The call returns before the clock is moved, so the sign-in does not wait for the restore it
    // started.
    EXPECT_EQ(signIn(LoginRole::kitchen), SignInOutcome::open("/kitchen/orders"));
    EXPECT_EQ(w.fake->serverRole, StaffRole::kitchen);
    EXPECT_EQ(w.fake->clears, 1);
    const auto session = w.container.read(authProvider);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->role, "kitchen");
    EXPECT_EQ(session->uid, "own2");
    EXPECT_EQ(session->activeBusinessId, "b9");
    EXPECT_EQ(session->staffId.value_or(""), "s2");
    EXPECT_EQ(w.container.read(currentKitchenStaffProvider)->name, "Asha");
    ASSERT_EQ(w.fake->restores.size(), 1u);
    EXPECT_EQ(w.fake->restores[0].overrideUid.value_or(""), "own2");
    clock->advance(25'000);  // the hydration gives up waiting and refreshes the state
}

// The message falls back in steps: the server's text first, then the roster's once the server has
// none, and a general one when both are empty.
TEST_F(StaffPinSignIn, RefusalsPreferTheServersWording) {
    EXPECT_EQ(signIn(LoginRole::deliveryBoy), SignInOutcome::show("Wrong PIN for this mobile."));
    w.fake->server = StaffLoginResult{};
    EXPECT_EQ(signIn(LoginRole::deliveryBoy),
              SignInOutcome::show("Mobile not registered. Check the number or ask admin to add this staff."));
    w.fake->roster = StaffLoginResult{};
    EXPECT_EQ(signIn(LoginRole::deliveryBoy), SignInOutcome::show("Invalid mobile or PIN"));
    EXPECT_FALSE(w.container.read(currentDeliveryStaffProvider));
}

}  // namespace
