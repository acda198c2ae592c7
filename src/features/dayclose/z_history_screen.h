#pragma once

#include "core/state/state_fwd.h"
#include "features/dayclose/close_history_screen.h"

#include <memory>
#include <utility>

#include "models/cash_session.h"

namespace features::dayclose {

template <typename Record>
class HistoryFeed;

// The past closed shifts of every counter; a tap opens that shift's Z report.
class ZHistoryScreen : public CloseHistoryScreen {
    Q_OBJECT
public:
    explicit ZHistoryScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
    ~ZHistoryScreen() override;

private:
    QWidget *row(const CashSession &shift, bool compact);

    std::unique_ptr<HistoryFeed<CashSession>> feed_;
};

}  // namespace features::dayclose
