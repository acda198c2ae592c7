#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"
#include "features/settings/widgets/followed_text.h"

#include <QWidget>

namespace features::settings {

class SettingsToggleRow;

// "Tax Configuration": the rate ("taxSettings.percent", checked on "taxSettings.save"), the
// line under it ("taxSettings.split") and, outside India, "taxSettings.vatInclusive", stored at once.
class TaxSettingsScreen : public WatchedWidget {
    Q_OBJECT
public:
    explicit TaxSettingsScreen(state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    void refresh() override;
    void save();
    void setVatInclusive(bool on);

    AppButton *save_;
    AppTextField *percent_;
    FollowedText percentShown_;
    QLabel *split_;
    QWidget *vatBox_;
    SettingsToggleRow *vatInclusive_;
    bool saving_ = false;
};

}  // namespace features::settings
