#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"
#include "features/settings/widgets/followed_text.h"

#include <QWidget>

namespace features::settings {

class SettingsToggleRow;

// "WhatsApp Reports": the owner's number ("whatsappReports.number", stored by
// "whatsappReports.save", tried by "whatsappReports.test") and the three report switches
// ("whatsappReports.shiftClose", ".dayClose", ".tillAutoOpen"), stored at once.
class WhatsappReportSettingsScreen : public WatchedWidget {
    Q_OBJECT
public:
    explicit WhatsappReportSettingsScreen(state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    void refresh() override;
    void saveNumber();
    void sendTest();
    void setSwitch(const QString &key, bool on);

    AppTextField *number_;
    FollowedText numberShown_;
    SettingsToggleRow *shiftClose_;
    SettingsToggleRow *dayClose_;
    SettingsToggleRow *tillAutoOpen_;
};

}  // namespace features::settings
