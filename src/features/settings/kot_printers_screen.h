#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/counter_printers_model.h"
#include "features/settings/watched_widget.h"

#include <QWidget>

#include <memory>

namespace features::settings {

// "Counter Printers": a printer per kitchen counter of the menu. Each tile:
// "kotPrinters.<counter>.pair" (Pair / Re-pair) and "kotPrinters.<counter>.remove"; the pair
// sheet's choices "kotPrinterPair.usb", ".wifi", ".main".
class KotPrintersScreen : public WatchedWidget {
    Q_OBJECT
public:
    explicit KotPrintersScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
    ~KotPrintersScreen() override;

private:
    void refresh() override;
    QWidget *counterTile(const CounterPrinterTile &tile);
    void choosePairType(const QString &counter);
    void pairUsb(const QString &counter);
    void pairWifi(const QString &counter);
    void pairMain(const QString &counter);
    void confirmRemove(const QString &counter, const QString &name);

    QLabel *mainIcon_;
    QLabel *mainName_;
    QVBoxLayout *tiles_;
    std::unique_ptr<widgets::KeyedRows<QString, CounterPrinterTile>> tileRows_;
};

}  // namespace features::settings
