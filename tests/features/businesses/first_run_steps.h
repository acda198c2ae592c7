#pragma once

// The newcomer's steps both first-run tests take: a new owner by the phone code of the test
// number, then the onboarding screen walked through with the sample menu.
#include "features/auth/auth_providers.h"
#include "features/auth/owner_landing.h"

#include "support/test_support.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace first_run {

// The route the code entry lands a new owner on ("" when a step failed).
inline QString signInNewOwner(state::ProviderContainer &container, std::shared_ptr<SignInServices> flows,
                              const std::function<void()> &settle) {
    using testing_support::runTask;
    const std::function<bool()> shown = [] { return true; };
    AuthNotifier &auth = container.notifier(authProvider);
    runTask(auth.sendOtp("9876543210", false));
    settle();
    if (!runTask(auth.verifyOtp("111111"))) return {};
    const auto verified = runTask(owner_landing::afterVerified(container, flows, "9876543210", shown));
    EXPECT_EQ(verified.kind, owner_landing::Landing::Kind::nameStep);
    return runTask(owner_landing::completeNewOwner(container, "Asha", "9876543210", shown)).route;
}

// Details, the sample menu and "Start billing" on the onboarding screen shown in `window`.
inline void walkOnboarding(QWidget *window, const std::function<void()> &settle) {
    auto click = [&](const char *name) {
        QWidget *w = window->findChild<QWidget *>(QLatin1String(name));
        ASSERT_TRUE(w) << name;
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
    };
    QLineEdit *name = window->findChild<QLineEdit *>(QStringLiteral("onboarding.name.input"));
    ASSERT_TRUE(name);
    name->clear();
    QTest::keyClicks(name, "Velka Hotel");
    QTest::keyClicks(window->findChild<QLineEdit *>(QStringLiteral("onboarding.address.input")), "Main Road, Madurai");
    click("onboarding.continue");
    click("onboarding.sample");
    click("onboarding.menuNext");
    click("onboarding.start");
}

}  // namespace first_run
