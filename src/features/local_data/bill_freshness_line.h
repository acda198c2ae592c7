#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"

#include <QWidget>

namespace features::local_data {

class FreshnessGlyph;

// One line under the header of the dashboard and the reports: how current the bills are.
// Staleness is judged each time the line is built (a new state, or its screen rebuilding).
class BillFreshnessLine : public QWidget {
    Q_OBJECT
public:
    BillFreshnessLine(state::ProviderContainer &container, QWidget *parent = nullptr);

    // Builds the line again from the current state and time.
    void rebuild();

private:
    void refresh();

    FreshnessGlyph *glyph_;
    QLabel *text_;
    state::ProviderWatcher *watcher_;
};

}  // namespace features::local_data
