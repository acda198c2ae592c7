#pragma once

#include "core/state/state_fwd.h"
#include "features/dayclose/close_history_screen.h"

#include <memory>
#include <utility>

#include "models/day_close.h"

namespace features::dayclose {

template <typename Record>
class HistoryFeed;

// The past end-of-day closes; a tap opens that day's Z report.
class DayCloseHistoryScreen : public CloseHistoryScreen {
    Q_OBJECT
public:
    explicit DayCloseHistoryScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
    ~DayCloseHistoryScreen() override;

private:
    void open(const DayClose &day);

    QWidget *row(const DayClose &day, bool compact);

    std::unique_ptr<HistoryFeed<DayClose>> feed_;
};

}  // namespace features::dayclose
