#pragma once

#include <QWidget>

namespace features::settings {

// "Bluetooth Printer": this device's printers (the printer section).
class PrinterSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit PrinterSettingsScreen(QWidget *parent = nullptr);
};

}  // namespace features::settings
