#pragma once

#include "core/state/providers.h"

#include <QCoroTask>
#include <QToolButton>

#include <functional>

namespace state {
class ProviderWatcher;
class ProviderContainer;
}  // namespace state

namespace features::help {

// The seen flags the help buttons use (DemoSeen's box; tests give their own).
struct DemoSeenFlags {
    std::function<QCoro::Task<bool>(QString screenKey)> isSeen;
    std::function<QCoro::Task<>(QString screenKey)> markSeen;
};
extern const state::Provider<DemoSeenFlags> demoSeenFlagsProvider;

// Opens the player sheet over the window of `from` for the key's video and completes when it
// closes; completes at once when the key has no video.
QCoro::Task<> showDemoVideo(QWidget *from, QString screenKey, state::ProviderContainer &container);

// The help button a screen puts in its bar with its screen key ("menu", "cashier", ...). It
// takes no space while the key has no video; the first time a screen with a video opens on
// this device, the video opens by itself once.
class DemoHelpButton : public QToolButton {
    Q_OBJECT
public:
    DemoHelpButton(QString screenKey, state::ProviderContainer &container, QWidget *parent = nullptr);

    const QString &screenKey() const { return screenKey_; }

protected:
    bool event(QEvent *event) override;

private:
    void setUp();
    void refresh();
    void scheduleAutoShow();
    void maybeAutoShow();

    QString screenKey_;
    state::ProviderWatcher *watcher_;
    bool autoTried_ = false;
};

}  // namespace features::help
