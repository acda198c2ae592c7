#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "features/reports/report_period.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace features::report_screens {

// The owner's chips that scope today's or yesterday's reports to one cash shift, or to the bills
// rung without one, with the scope's notice below; of no size when it does not apply.
class ShiftBar : public QWidget {
    Q_OBJECT
public:
    explicit ShiftBar(state::ProviderContainer &container, QWidget *parent = nullptr);
    ~ShiftBar() override;

private:
    // A scope's chip: its label, object name, whether its shift is open and the scope it picks.
    struct ScopeChip {
        QString label;
        QString name;
        bool open = false;
        std::optional<reports::ReportShiftFilter> filter;
        bool operator==(const ScopeChip &) const = default;
    };

    void refresh();

    state::ProviderWatcher *watcher_;
    QHBoxLayout *chips_;
    std::unique_ptr<widgets::KeyedRows<QString, ScopeChip>> chipRows_;
    QLabel *notice_;
};

}  // namespace features::report_screens
