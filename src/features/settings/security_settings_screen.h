#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"
#include "features/settings/widgets/followed_text.h"

#include <QWidget>

namespace features::settings {

// "Security": the void PIN ("security.setPin", "security.removePin", state "security.state")
// and the largest discount without it ("security.maxDiscount", enabled only with a PIN).
class SecuritySettingsScreen : public WatchedWidget {
    Q_OBJECT
public:
    explicit SecuritySettingsScreen(state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    void refresh() override;
    void setVoidPin();
    void removeVoidPin();
    void discountEdited(const QString &text);

    QLabel *stateLabel_;
    QLabel *title_;
    AppButton *setPin_;
    AppButton *removePin_;
    QWidget *discountRow_;
    AppTextField *discount_;
    FollowedText discountShown_;
};

}  // namespace features::settings
