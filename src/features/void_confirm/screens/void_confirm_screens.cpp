/*
 * Registers the void dialog in each state worth drawing. An entry builds an empty widget, and its
 * state step then opens the real dialog over the window and drives it by object names: reason,
 * typed reason, PIN, confirm. The PIN check is scripted by the scene, so no server takes part.
 */
#include "features/void_confirm/object_names.h"
#include "features/void_confirm/void_confirm_dialog.h"

#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "tools/screens/registry/screen_registry.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <coroutine>

namespace {

using namespace features::void_confirm;
namespace names = features::void_confirm::object_names;

// A PIN check that never answers, to draw the busy button.
using NoAnswer = screens::NoAnswer<VoidPinState>;

// The lambda is a coroutine that reads `state` from its closure, so the function object must
// outlive the call; the dialog does this by keeping it in its setup.
VoidPinCheck answering(std::optional<VoidPinState> state) {
    return [state](std::optional<QString>, QString) -> QCoro::Task<VoidPinState> {
        if (!state) co_return co_await NoAnswer{};
        co_return *state;
    };
}

struct Scene {
    const char *name;
    std::optional<QString> hash;  // "" no PIN, none: asked and checked by the server
    std::optional<int> reason;
    const char *other;
    const char *pin;
    bool press;
    std::optional<VoidPinState> answer;  // none: the check never answers
    std::optional<QString> warning;
};

void open(screens::Context &c, const Scene &scene) {
    VoidConfirmSetup setup{QStringLiteral("Void Bill W-0042?"),
                           QStringLiteral("VOID BILL"),
                           scene.hash,
                           QStringLiteral("Asha"),
                           scene.warning,
                           answering(scene.answer)};
    VoidConfirmDialog *dialog = VoidConfirmDialog::open(&c.window, std::move(setup));
    // A click, not setChecked: the dialog listens to idClicked, which only a click fires, and that
    // is what shows the field for "Other".
    if (scene.reason)
        dialog->findChild<QAbstractButton *>(names::reasonPrefix + QString::number(*scene.reason))->click();
    if (*scene.other) dialog->findChild<AppTextField *>(names::otherReason)->setText(QString::fromUtf8(scene.other));
    // The PIN field exists only when the dialog asks for a PIN, so a scene with PIN text needs a
    // hash of none.
    if (*scene.pin) dialog->findChild<AppTextField *>(names::pin)->setText(QString::fromUtf8(scene.pin));
    if (scene.press) dialog->findChild<AppButton *>(names::confirm)->click();
}

}  // namespace

void registerVoidConfirmScreens(screens::Registry &registry) {
    const QString laterRounds = laterRoundsWarning(2);
    // Reason numbers index voidReasons(): 4 is "Other". With `press` set, an incomplete form stops
    // at its own error before the check, so "typeReason" (4 with no text) shows "Type a reason"
    // whatever its answer says.
    const Scene scenes[] = {
        {"voidConfirm.noPin", QString(), 1, "", "", false, VoidPinState::ok, std::nullopt},
        {"voidConfirm.pinAsked", std::nullopt, std::nullopt, "", "", false, VoidPinState::ok, laterRounds},
        {"voidConfirm.selectReason", QString(), std::nullopt, "", "", true, VoidPinState::ok, std::nullopt},
        {"voidConfirm.typeReason", QString(), 4, "", "", true, VoidPinState::ok, std::nullopt},
        {"voidConfirm.enterPin", std::nullopt, 0, "", "", true, VoidPinState::ok, std::nullopt},
        {"voidConfirm.wrongPin", std::nullopt, 0, "", "1234", true, VoidPinState::wrong, std::nullopt},
        {"voidConfirm.unavailable", std::nullopt, 4, "Spilled on the floor", "1234", true, VoidPinState::unavailable,
         std::nullopt},
        {"voidConfirm.busy", std::nullopt, 2, "", "1234", true, std::nullopt, std::nullopt},
    };
    for (const Scene &scene : scenes) {
        screens::Entry entry;
        entry.name = QString::fromUtf8(scene.name);
        entry.build = [](screens::Context &) { return new QWidget; };
        // The scene is captured by value because the array is gone when the registry runs this;
        // its char pointers stay valid, as they point to string literals.
        entry.state = [scene](screens::Context &c, QWidget *) { open(c, scene); };
        registry.add(entry);
    }
}
