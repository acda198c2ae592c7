/*
 * Registers two states of the bill dialog: just opened, and after SEND was pressed on a typed
 * number. Each entry builds a blank widget, and its state step opens the dialog over the window.
 */
#include "features/whatsapp/object_names.h"
#include "features/whatsapp/whatsapp_bill_dialog.h"

#include "core/region/current/current_region.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

namespace {

using namespace features::whatsapp;
namespace names = features::whatsapp::object_names;

void open(screens::Context &c, const QString &typed) {
    // front() needs at least one bill in the fixture.
    const Bill &bill = c.restaurant.bills().front();
    WhatsAppBillDialog *dialog = WhatsAppBillDialog::open(&c.window, bill, region::of(c.restaurant.settings()));
    if (typed.isEmpty()) return;
    // The real field and button are used, so the outcome on screen comes from the dialog's own
    // check.
    dialog->findChild<AppTextField *>(names::billPhone)->setText(typed);
    dialog->findChild<AppButton *>(names::billSend)->click();
}

}  // namespace

void registerWhatsAppScreens(screens::Registry &registry) {
    for (const auto &[name, typed] : {std::pair{"whatsappBill", ""}, std::pair{"whatsappBill.invalid", "12345"}}) {
        screens::Entry entry;
        entry.name = QString::fromUtf8(name);
        entry.build = [](screens::Context &) { return new QWidget; };
        // The text is captured as its own QString because the callback runs after the loop's
        // variables are gone.
        entry.state = [typed = QString::fromUtf8(typed)](screens::Context &c, QWidget *) { open(c, typed); };
        registry.add(entry);
    }
}
