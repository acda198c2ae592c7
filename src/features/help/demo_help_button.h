#pragma once

#include "core/state/providers.h"
#include "core/state/state_fwd.h"

#include <QCoroTask>
#include <QToolButton>

#include <functional>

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

// What a tap on the help button shows when the key's video went away since the button showed.
inline const QString kNoDemoVideo = QStringLiteral("No help video for this screen yet.");

// The help button a screen puts in its bar with its screen key ("menu", "cashier", ...). It
// takes no space while the key has no video; the first time a screen with a video opens on
// this device, the video opens by itself once.
class DemoHelpButton : public QToolButton {
    Q_OBJECT
    // Read by bars that hold the button as a plain widget (the kitchen display's hook): whether
    // the key has a video, and whether the bar has room for the button now (a phone's bar moves
    // it behind "More"). The button shows only with both.
    Q_PROPERTY(bool hasVideo READ hasVideo NOTIFY hasVideoChanged)
    Q_PROPERTY(bool shownInBar READ shownInBar WRITE setShownInBar)
public:
    DemoHelpButton(QString screenKey, state::ProviderContainer &container, QWidget *parent = nullptr);

    const QString &screenKey() const { return screenKey_; }
    bool hasVideo() const { return hasVideo_; }
    bool shownInBar() const { return shownInBar_; }
    void setShownInBar(bool shown);

signals:
    void hasVideoChanged(bool hasVideo);

protected:
    bool event(QEvent *event) override;

private:
    void setUp();
    void refresh();
    void scheduleAutoShow();
    void maybeAutoShow();
    void play();
    void showIfWanted();

    QString screenKey_;
    state::ProviderWatcher *watcher_;
    bool autoTried_ = false;
    bool hasVideo_ = false;
    bool shownInBar_ = true;
};

}  // namespace features::help
