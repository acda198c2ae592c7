/*
 * Assembles the printer settings page: a titled page frame, a help button among its actions, and
 * the printer section that does the actual work.
 */
#include "features/settings/printer_settings_screen.h"

#include "features/settings/settings_page.h"
#include "features/settings/widgets/printer_section.h"

#include "features/help/demo_help_button.h"
#include <QVBoxLayout>

namespace features::settings {

PrinterSettingsScreen::PrinterSettingsScreen(state::ProviderContainer &container, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("printerSettings"));
    SettingsPage *page = installPage(this, QStringLiteral("Bluetooth Printer"));
    page->addAction(new help::DemoHelpButton(QStringLiteral("settings"), container));
    page->column()->addWidget(new PrinterSection(container));
    // Takes up the spare height, so the section keeps to the top.
    page->column()->addStretch(1);
}

}  // namespace features::settings
