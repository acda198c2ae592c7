#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"

#include <QWidget>

namespace features::waiter_tablet {

class VoiceTabController;
class VoiceLevelMeter;

// VOICE ORDER: records a note for the kitchen that goes with the next order. It starts
// recording when it becomes the current tab and drops a running recording when left.
class OrderVoiceTab : public QWidget {
    Q_OBJECT
public:
    explicit OrderVoiceTab(state::ProviderContainer &container, QWidget *parent = nullptr);
    ~OrderVoiceTab() override;
    void setActive(bool active);
    VoiceTabController *controller() const { return controller_; }

signals:
    void recordingChanged(bool recording);

private:
    void refresh();
    void sendToKitchen();

    state::ProviderContainer &container_;
    VoiceTabController *controller_;
    QPushButton *discard_;
    QStackedWidget *body_;
    QLabel *errorText_;
    QPushButton *openSettings_;
    QLabel *flash_;
    QLabel *status_;
    VoiceLevelMeter *meter_;
    QLabel *mic_;
    QLabel *hint_;
    QWidget *readyPanel_;
    QLabel *readyTitle_;
    QPushButton *send_;
    QWidget *help_;
};

}  // namespace features::waiter_tablet
