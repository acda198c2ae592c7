#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"
#include "features/settings/widgets/followed_text.h"

#include <QWidget>

#include <utility>
#include <vector>

struct RestaurantSettings;

namespace features::settings {

class SettingsToggleRow;

// "Delivery Settings": the online-ordering switches ("deliverySettings.online", ".otp", ".gps"),
// the restaurant's position ("deliverySettings.position", "deliverySettings.locate"), the four
// rates ("deliverySettings.base", ".perKm", ".freeRadius", ".flat") with their example
// ("deliverySettings.example") and "deliverySettings.save".
class DeliverySettingsScreen : public WatchedWidget {
    Q_OBJECT
public:
    explicit DeliverySettingsScreen(state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    void refresh() override;
    void refreshExample();
    void setSwitch(const QString &key, bool on);
    void detectLocation();
    void save();
    AppTextField *rateField(const QString &key, const QString &label, const QString &hint, bool currency,
                            double stored);

    SettingsToggleRow *online_;
    SettingsToggleRow *otp_;
    SettingsToggleRow *gps_;
    QLabel *positionIcon_;
    QLabel *position_;
    AppButton *locate_;
    QWidget *warning_;
    AppTextField *base_;
    AppTextField *perKm_;
    AppTextField *freeRadius_;
    AppTextField *flat_;
    // The charge fields follow the stored charges until typed in.
    std::vector<std::pair<FollowedText, double RestaurantSettings::*>> charges_;
    void followCharges(const RestaurantSettings &settings, bool typed);
    QWidget *example_;
    QLabel *exampleRows_;
    AppButton *save_;
    bool locating_ = false;
    bool saving_ = false;
};

}  // namespace features::settings
