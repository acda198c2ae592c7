/*
 * Registers two desktop screens that show the update dialog with sample data, one for an optional
 * update and one for a required update. Each builds a plain widget, and its state step opens the
 * dialog over the window.
 */
#include "core/update/update_dialog.h"

#include "tools/screens/registry/screen_registry.h"

void registerUpdateScreens(screens::Registry &registry) {
    const UpdateOffer available{QStringLiteral("2.5.39"), QStringLiteral("https://downloads.zerbano.test/z.exe"),
                                QStringLiteral("Faster bill printing and a fix for the day close."), false};
    UpdateOffer required = available;
    required.latestVersion = QStringLiteral("2.5.40");
    required.notes.clear();
    required.required = true;
    for (const auto &[name, offer] :
         {std::pair{"update.available", available}, std::pair{"update.required", required}}) {
        screens::Entry entry;
        entry.name = QString::fromUtf8(name);
        entry.forms = screens::desktop;
        entry.build = [](screens::Context &) { return new QWidget; };
        // Captured by value, since the list looped over is gone when this runs.
        entry.state = [offer](screens::Context &c, QWidget *) {
            UpdateDialog::open(&c.window, offer, QStringLiteral("2.5.38"));
        };
        registry.add(entry);
    }
}
