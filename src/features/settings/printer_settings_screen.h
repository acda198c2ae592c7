#pragma once

#include <QWidget>

namespace state {
class ProviderContainer;
}

namespace features::settings {

// "Bluetooth Printer": this device's printers (the printer section).
class PrinterSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit PrinterSettingsScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
};

}  // namespace features::settings
