#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "models/channel_charge.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class SettingsNotifier;
namespace widgets {
class ChipWrap;
}

namespace features::channels {

// "Partner charges": one partner's commission rate and further charges, for one or several
// partners (chips switch between them). A working copy: SAVE stores it and runs `onSaved` (the
// holder closes itself); a channel switch stores the channel being left first; the editor going
// away without SAVE stores the channel shown last, through the settings notifier read at start.
class PartnerChargesEditor : public QWidget {
    Q_OBJECT
public:
    PartnerChargesEditor(QStringList channels, std::function<void()> onSaved, state::ProviderContainer &container,
                         QWidget *parent = nullptr);
    ~PartnerChargesEditor() override;

    const QString &channel() const { return channel_; }
    const std::vector<ChannelCharge> &charges() const { return charges_; }

private:
    void load(const QString &channel);
    void showCharges();
    void save();
    void switchTo(const QString &channel);
    void editCharge(std::optional<int> index);

    state::ProviderContainer &container_;
    SettingsNotifier *notifier_;
    QStringList channels_;
    std::function<void()> onSaved_;
    QString channel_;
    std::vector<ChannelCharge> charges_;
    bool saving_ = false;
    bool persisted_ = false;
    widgets::ChipWrap *chips_ = nullptr;
    AppTextField *rate_;
    QVBoxLayout *rows_;
    AppButton *save_;
};

}  // namespace features::channels
