#pragma once

#include "core/state/state_fwd.h"

#include <QWidget>

class Navigator;

// "/" until the splash screen exists: the logo while the stored session loads, then the home of
// the session's role, or the signed-out home of the form.
class StartPage : public QWidget {
    Q_OBJECT
public:
    explicit StartPage(Navigator &navigator, QWidget *parent = nullptr);

private:
    void refresh();

    Navigator &navigator_;
    state::ProviderWatcher *watcher_;
    bool moved_ = false;
};
