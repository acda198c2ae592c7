#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/dayclose/close_history_model.h"

#include "core/state/providers.h"
#include "features/settings/watched_widget.h"

#include <QWidget>

#include <functional>

namespace features::dayclose {

// The report of one closed shift, or of one closed business day over its shifts: shown, printed,
// shared as a PDF and sent to the owner. A view over its inputs; nothing here changes a record.
class ZReportScreen : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit ZReportScreen(ZReportInputs inputs, state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    void refresh() override;
    void print();
    void sharePdf();
    void sendToOwner();

    ZReportInputs inputs_;
    QWidget *content_ = nullptr;
    QString shownCountry_;
    QVBoxLayout *column_;
    QLabel *title_;
};

// How a close history opens the report of its row: this screen as a page over `from`'s; tests
// note the inputs instead.
using ZReportOpener =
    std::function<void(QWidget *from, state::ProviderContainer &container, const ZReportInputs &inputs)>;
extern const state::Provider<ZReportOpener> zReportOpenerProvider;

}  // namespace features::dayclose
