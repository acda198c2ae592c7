#include "features/settings/printer_settings_screen.h"

#include "features/settings/settings_page.h"
#include "features/settings/widgets/printer_section.h"

#include <QVBoxLayout>

namespace features::settings {

PrinterSettingsScreen::PrinterSettingsScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("printerSettings"));
    SettingsPage *page = installPage(this, QStringLiteral("Bluetooth Printer"));
    page->column()->addWidget(new PrinterSection);
    page->column()->addStretch(1);
}

}  // namespace features::settings
