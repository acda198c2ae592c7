#pragma once

#include "core/state/state_fwd.h"

#include <QWidget>

namespace features::settings {

// "Bluetooth Printer": this device's printers (the printer section).
class PrinterSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit PrinterSettingsScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
};

}  // namespace features::settings
