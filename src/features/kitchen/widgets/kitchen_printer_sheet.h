#pragma once

#include <QWidget>

class QVBoxLayout;
class BottomSheet;
namespace state {
class ProviderWatcher;
}

namespace features::kitchen {

// The kitchen's printer: its connection as the printer service holds it, scan, test page,
// disconnect, paper width, and the nearby printers of the last scan (a tap connects).
class KitchenPrinterSheet : public QWidget {
    Q_OBJECT
public:
    explicit KitchenPrinterSheet(QWidget *parent = nullptr);
    static BottomSheet *show(QWidget *from);

private:
    void refresh();
    void testPrint();

    state::ProviderWatcher *watcher_;
    QVBoxLayout *column_;
};

}  // namespace features::kitchen
