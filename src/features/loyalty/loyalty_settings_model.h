#pragma once

// What the loyalty settings page shows and stores, computed from its working copy without widgets.

#include "features/settings/settings_notifier.h"
#include "models/menu.h"
#include "models/restaurant_settings.h"

#include <QString>
#include <QStringList>

#include <optional>

class RegionConfig;
#include <vector>

namespace features::loyalty {

// The page's working copy of the loyalty fields, filled once when the page opens.
struct LoyaltyDraft {
    bool on = false;
    bool points = false;
    int needed = 10;
    int pointsNeeded = 500;
    double moneyPerPoint = 1;
    double rewardValue = 0;
    int headStart = 0;
    int expiry = 0;
    QStringList earnIds{};
    std::optional<QString> rewardItemId{};
    bool receiptQr = false;
};

LoyaltyDraft draftOf(const RestaurantSettings &settings);

// Choosing a scheme also moves a head start that does not fit the other scheme.
void chooseScheme(LoyaltyDraft &draft, bool points);

// One stepper of the page: its bounds and step.
struct StepperRange {
    int lower = 0;
    int upper = 0;
    int step = 1;
};
inline constexpr StepperRange kPointsNeededStepper{10, 5000, 50};
inline constexpr StepperRange kJoiningBonusStepper{0, 200, 10};
inline constexpr StepperRange kPurchasesStepper{1, 30, 1};
inline constexpr StepperRange kFreeHeadStartStepper{0, 5, 1};
inline constexpr StepperRange kExpiryStepper{0, 365, 15};

// Amounts without decimals when whole, else exactly two.
QString loyaltyAmount(double value);

// The help and warning texts; `symbol` is the region's currency symbol, written before amounts.
QString schemeSwitchWarning(const RestaurantSettings &stored, const LoyaltyDraft &draft, int fullCards);
bool rateChanged(const RestaurantSettings &stored, const LoyaltyDraft &draft);
QString rateFactorText(double stored, double chosen);
QString moneyPerPointHelp(const LoyaltyDraft &draft, const RegionConfig &region);
QString rateChangeWarning(const RestaurantSettings &stored, const LoyaltyDraft &draft, const RegionConfig &region);
QString pointsNeededHelp(const LoyaltyDraft &draft, const RegionConfig &region);
QString joiningBonusHelp(const LoyaltyDraft &draft);
struct RewardValueHelp {
    QString text;
    bool warning = false;
};
RewardValueHelp rewardValueHelp(const LoyaltyDraft &draft, const RegionConfig &region);
QString freeHeadStartHelp(const LoyaltyDraft &draft);
QString expiryHelp(const LoyaltyDraft &draft);
// The earning items by name ("?" for an id off the menu), empty when none is picked.
QString earnItemNames(const LoyaltyDraft &draft, const std::vector<MenuItem> &menu);

// The cost card of the stamps scheme.
struct StampCost {
    double earnValue = 0;
    double rewardCost = 0;
    double share = 0;
    bool steep = false;
    QString shareText;  // "12.5%" or "—"
    QString rows;       // what the customer spends, what you give away and the share, one a line
    QString footer;     // empty when there is nothing to say
};
StampCost stampCost(const LoyaltyDraft &draft, const std::vector<MenuItem> &menu, const RegionConfig &region);

// The message that stops a save, or none.
std::optional<QString> loyaltySaveError(const LoyaltyDraft &draft, const std::vector<MenuItem> &menu);
// The fields stored by a save.
LoyaltyChoice choiceOf(const LoyaltyDraft &draft);
// "Stamp card is ON", "Points is OFF".
QString savedMessage(const LoyaltyDraft &draft);

// The business whose settings are active now (none before one is chosen).
std::optional<QString> activeBusinessNow();

// Menu items whose name holds the search text, by name.
std::vector<MenuItem> pickableItems(const std::vector<MenuItem> &menu, const QString &search);

}  // namespace features::loyalty
