#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"

#include <QWidget>

#include <map>
#include <optional>

namespace features::help {

// "Demo Videos (Founder)": one card per screen key to upload, replace, preview or remove its
// video for every restaurant at once.
class FounderDemoScreen : public QWidget {
    Q_OBJECT
public:
    explicit FounderDemoScreen(state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    struct Card {
        QLabel *icon;
        QLabel *status;
        Spinner *spinner;
        QToolButton *preview;
        QToolButton *upload;
        QToolButton *remove;
    };
    void refresh();
    void upload(const QString &key, const QString &label);
    void remove(const QString &key, const QString &label);
    void finishBusy(const QString &message);

    state::ProviderWatcher *watcher_;
    std::map<QString, Card> cards_;
    std::optional<QString> busyKey_;
};

}  // namespace features::help
