/*
 * Gives the widgets of these screens and dialogs their object names, so that the code which sets a
 * name and the code which looks a control up share one constant. The values are plain C strings;
 * the onboarding, permission and pairing code wraps them in QLatin1String before use, so they have
 * to stay within Latin-1. Changing a value changes the text by which a control is found, not its
 * behaviour.
 */
#pragma once

// The controls tests and people drive: "<screen>.<control>".
namespace features::businesses::names {

inline constexpr auto kOnboarding = "onboarding";
inline constexpr auto kOnboardingSkip = "onboarding.skip";
inline constexpr auto kOnboardingPages = "onboarding.pages";
// The onboarding screen also names the line edit inside each of its two text fields by adding
// ".input", so the editable part of this one is "onboarding.name.input".
inline constexpr auto kOnboardingName = "onboarding.name";
inline constexpr auto kOnboardingAddress = "onboarding.address";
inline constexpr auto kOnboardingContinue = "onboarding.continue";
// This button and the box below take turns on the menu step: the button shows while the menu is
// empty, the box once it has items.
inline constexpr auto kOnboardingSample = "onboarding.sample";
inline constexpr auto kOnboardingMenuBox = "onboarding.menuBox";
inline constexpr auto kOnboardingMenuNext = "onboarding.menuNext";
inline constexpr auto kOnboardingStart = "onboarding.start";

inline constexpr auto kPermissions = "permissions";
inline constexpr auto kPermissionsAllow = "permissions.allow";
inline constexpr auto kPermissionsSkip = "permissions.skip";

inline constexpr auto kMyBusinesses = "myBusinesses";
inline constexpr auto kMyBusinessesBack = "myBusinesses.back";
inline constexpr auto kMyBusinessesMessage = "myBusinesses.message";
inline constexpr auto kMyBusinessesBusiness = "myBusinesses.business";  // cards "myBusinesses.business.<index>"
inline constexpr auto kMyBusinessesAdd = "myBusinesses.add";
inline constexpr auto kMyBusinessesPair = "myBusinesses.pair";
inline constexpr auto kMyBusinessesRefresh = "myBusinesses.refresh";

inline constexpr auto kSwitcher = "switcher";
inline constexpr auto kSwitcherClose = "switcher.close";
inline constexpr auto kSwitcherMessage = "switcher.message";
inline constexpr auto kSwitcherRetry = "switcher.retry";
inline constexpr auto kSwitcherBusiness = "switcher.business";  // rows "switcher.business.<index>"
inline constexpr auto kSwitcherAdd = "switcher.add";

inline constexpr auto kBusy = "busy";  // "<screen>.busy" and its "<screen>.busy.status"

inline constexpr auto kNameDialog = "businessName";
inline constexpr auto kNameField = "businessName.field";
inline constexpr auto kNameCancel = "businessName.cancel";
inline constexpr auto kNameCreate = "businessName.create";

// The dialog itself and the label with the code are two widgets: "pairingCode" is the former,
// "pairingCode.code" the latter.
inline constexpr auto kPairingDialog = "pairingCode";
inline constexpr auto kPairingCode = "pairingCode.code";
inline constexpr auto kPairingCopy = "pairingCode.copy";
inline constexpr auto kPairingDone = "pairingCode.done";

inline constexpr auto kChecklist = "checklist";
inline constexpr auto kChecklistCount = "checklist.count";
inline constexpr auto kChecklistDismiss = "checklist.dismiss";
inline constexpr auto kChecklistStep = "checklist.step";  // rows "checklist.step.<index>"

}  // namespace features::businesses::names
