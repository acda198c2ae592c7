#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/loyalty/loyalty_settings_model.h"
#include "features/settings/watched_widget.h"

#include <QWidget>

#include <functional>
#include <vector>

#include <optional>

namespace features::settings {
class SettingsToggleRow;
}

namespace features::loyalty {

// "/settings/loyalty": the loyalty scheme, edited as a working copy read once and stored by
// "loyaltySettings.save" all at once; the page closes after a save.
class LoyaltySettingsScreen : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit LoyaltySettingsScreen(state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    // The page's sections and the controls they repeat, built once; refresh() sets them.
    static QVBoxLayout *card(QVBoxLayout *into);
    QLabel *stepper(QVBoxLayout *into, const QString &name, QLabel **label, const QString &text, StepperRange range,
                    int *value);
    QVBoxLayout *valueChips(QVBoxLayout *into, const QString &name, const QString &text, std::vector<double> values,
                            double *value);
    void pickerTile(QVBoxLayout *into, const QString &name, const QString &text, QLabel **value,
                    std::function<void()> onTap);
    void addScheme(QVBoxLayout *body);
    void addPoints(QVBoxLayout *body);
    void addStamps(QVBoxLayout *body);
    void addReceiptAndCost(QVBoxLayout *body);
    void refresh() override;
    void save();
    void pickEarn();
    void pickReward();

    LoyaltyDraft draft_;
    std::optional<QString> openedBusiness_;
    const RegionConfig *region_ = nullptr;
    bool saving_ = false;
    QLabel *title_;
    QLabel *intro_;
    settings::SettingsToggleRow *onRow_;
    QWidget *body_;
    QWidget *pointsBox_;
    QWidget *stampsBox_;
    QLabel *schemeWarning_;
    QLabel *moneyHelp_;
    QLabel *rateWarning_;
    QLabel *pointsHelp_;
    QLabel *bonusHelp_;
    QLabel *rewardHelp_;
    QLabel *headStartHelp_;
    QLabel *expiryLabel_;
    QLabel *expiryHelp_;
    QLabel *earnNames_;
    QLabel *rewardName_;
    QLabel *qrHelp_;
    QLabel *costRows_;
    QLabel *costFooter_;
    QWidget *costCard_;
    AppButton *save_;
    std::vector<std::function<void()>> chipRefreshers_;
};

// Registers "/settings/loyalty" and "/settings/loyalty-members".
void registerLoyaltyPages();

}  // namespace features::loyalty
