#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"

#include <QWidget>

#include <memory>

class BottomSheet;

namespace features::kitchen {

// The kitchen's printer: its connection as the printer service holds it, scan, test page,
// disconnect, paper width, and the nearby printers of the last scan (a tap connects).
class KitchenPrinterSheet : public QWidget {
    Q_OBJECT
public:
    explicit KitchenPrinterSheet(state::ProviderContainer &container, QWidget *parent = nullptr);
    static BottomSheet *show(QWidget *from, state::ProviderContainer &container);

    ~KitchenPrinterSheet() override;

private:
    // The sheet's sections, built once; refresh() sets them from the printer's state.
    void addHeaderAndCard();
    void addPaperAndActions();
    void addDevices();
    void refresh();
    void testPrint();

    state::ProviderWatcher *watcher_;
    QVBoxLayout *column_;
    QLabel *badge_;
    QLabel *badgeDot_;
    Spinner *cardSpinner_;
    QLabel *cardGlyph_;
    QLabel *cardTitle_;
    QLabel *cardDetail_;
    QFrame *banner_;
    QLabel *bannerText_;
    QPushButton *permissions_;
    QPushButton *paper58_ = nullptr;
    QPushButton *paper80_ = nullptr;
    QPushButton *scan_;
    QPushButton *test_;
    QPushButton *drop_;
    QWidget *devices_;
    QLabel *deviceCount_;
    // A button per device found ("<name>\n<address>"), kept while the device stays.
    std::unique_ptr<widgets::KeyedRows<QString, QString>> deviceRows_;
};

}  // namespace features::kitchen
