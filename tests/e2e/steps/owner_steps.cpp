// The owner's phone: sign-in by phone code (a wrong code first), the onboarding with the sample menu.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"

#include "features/businesses/object_names.h"
#include "features/signin/object_names.h"

namespace e2e {

namespace signin = features::signin::names;
namespace businesses = features::businesses::names;

namespace {

// The code that signs the owner in; it has to differ from the wrong one typed first.
constexpr auto kOwnerCode = "111111";

}  // namespace

// The two steps belong together: the second types the right code into the boxes the first left
// open, without asking for a new code. It ends on the onboarding's name field, where ownerOnboards
// begins.
void ownerSignsIn(DayRun &run, const OwnerPhone &phone) {
    Device &owner = run.owner();
    run.step(QStringLiteral("owner: a wrong phone code is refused"), [&] {
        // The country is chosen only when it is not the Indian owner's. The wait below expects
        // +971, so that is the one other dialling code this step can handle.
        if (phone.country != kIndianOwner.country) {
            owner.click(signin::kLoginCountry);
            owner.click(signin::loginCountryChoice(phone.country));
            owner.waitForText(signin::kLoginCountry, QStringLiteral("+971"));
        }
        owner.type(signin::kLoginMobile, phone.mobile);
        owner.click(signin::kLoginSubmit);
        owner.waitFor(signin::kOtpBoxes);
        owner.type(signin::kOtpBoxes, QStringLiteral("000000"));
        owner.waitForText(signin::kOtpError, QStringLiteral("Invalid OTP. Try again."));
        // The name field belongs to an accepted code, so seeing it now would mean the wrong one
        // was let through.
        if (owner.isShown(signin::kOtpName)) throw DriverError(QStringLiteral("a wrong code went on to the name"));
    });
    run.step(QStringLiteral("owner signs in by phone code"), [&] {
        owner.type(signin::kOtpBoxes, kOwnerCode);
        // No button is pressed between code and name: the full code alone must bring up the name
        // field.
        owner.type(signin::kOtpName, phone.name);
        owner.click(signin::kOtpGetStarted);
        owner.waitFor(businesses::kOnboardingName);
    });
}

// Starts on the screen ownerSignsIn ends on, and returns once the whole onboarding is gone.
void ownerOnboards(DayRun &run, const Business &business) {
    Device &owner = run.owner();
    run.step(QStringLiteral("owner: onboarding with the sample menu"), [&] {
        owner.type(businesses::kOnboardingName, business.name);
        owner.type(businesses::kOnboardingAddress, business.address);
        owner.click(businesses::kOnboardingContinue);
        owner.click(businesses::kOnboardingSample);
        // The sample menu has to be on screen before the onboarding moves on.
        owner.waitFor(businesses::kOnboardingMenuBox);
        owner.click(businesses::kOnboardingMenuNext);
        owner.click(businesses::kOnboardingStart);
        owner.waitGone(businesses::kOnboarding);
    });
}

}  // namespace e2e
