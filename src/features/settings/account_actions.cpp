/*
 * Runs the logout, the clearing of bills and the deletion of the account as coroutines started
 * from the settings hub. Each flow first asks for confirmation and ends without effect on a no.
 * Waits wrapped in widgets::bound are tied to the hub's life, whereas performAccountDeletion
 * awaits the services directly and checks for itself whether the hub still exists. Logout and
 * deletion end at the login route; clearing bills stays on the screen and reports in a snack.
 */
#include "features/settings/account_actions.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/settings/hub_navigation.h"
#include "features/settings/settings_toast.h"
#include "features/settings/hub_services.h"
#include "features/settings/object_names.h"
#include "features/settings/settings_hub_model.h"
#include "features/settings/settings_log.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace features::settings {

namespace {

constexpr int64_t kShortMs = 3'000;
constexpr int64_t kLongMs = 4'000;

DialogRoute *openQuestion(QWidget *hub, const ConfirmText &text, const QColor &confirmColour) {
    DialogRoute *dialog = openConfirmDialog(hub, text);
    // The button is looked up by its object name; if none is found, the dialog keeps its own
    // colour and still serves as the question.
    if (auto *confirm = dialog->findChild<AppButton *>(QStringLiteral("confirmDialog.confirm")))
        confirm->setColor(confirmColour);
    return dialog;
}

QCoro::Task<bool> answerOf(DialogRoute *dialog) {
    const QVariant answer = co_await dialog->result();
    // An invalid QVariant converts to false, so a result without a value counts as a no.
    co_return answer.toBool();
}

QCoro::Task<> logoutFlow(QWidget *hub, std::shared_ptr<const HubServices> services) {
    ConfirmText text;
    text.title = QStringLiteral("Logout");
    // unsentChanges may be unset; the question is then worded for 0 unsent changes.
    text.message = logoutText(services->unsentChanges ? services->unsentChanges() : 0);
    text.confirmLabel = QStringLiteral("Logout");
    const bool confirmed = co_await widgets::bound(hub, answerOf(openQuestion(hub, text, AppColors::error())));
    if (!confirmed) co_return;
    co_await widgets::bound(hub, services->logout());
    goTo(QStringLiteral("/login"));
}

QCoro::Task<> clearBillsFlow(QWidget *hub, std::shared_ptr<const HubServices> services) {
    ConfirmText text;
    text.title = QStringLiteral("Clear Bill History?");
    text.message = QStringLiteral(
        "This permanently deletes every bill for this restaurant — on this device AND in the cloud.\n\n"
        "Clearing only this device did nothing lasting: the cloud copy survived and the next refresh brought every "
        "bill straight back.\n\n"
        "Your menu, categories, staff and settings are NOT affected. Bills are tax records — export your reports "
        "first if you need them.");
    text.confirmLabel = QStringLiteral("Clear All");
    const bool confirmed = co_await widgets::bound(hub, answerOf(openQuestion(hub, text, AppColors::warning())));
    if (!confirmed) co_return;
    // The local bills go only after the cloud answered: otherwise the next refresh brings them back.
    const utils::Result<int64_t> removed = co_await widgets::bound(hub, services->clearBillsEverywhere());
    // On a failure the device keeps its bills, and the snack shows the reason for 4 s instead of
    // the number removed for 3 s.
    if (removed) co_await widgets::bound(hub, services->clearLocalBills());
    showSnack(hub, removed ? clearedBillsMessage(removed.value()) : removed.message(), removed ? kShortMs : kLongMs);
}

QCoro::Task<> deleteAccountFlow(QWidget *hub, std::shared_ptr<const HubServices> services) {
    ConfirmText text;
    text.title = QStringLiteral("Delete Account?");
    text.message = deleteAccountText(services->supportAddress);
    text.confirmLabel = QStringLiteral("Delete Forever");
    text.cancelLabel = QStringLiteral("Keep Account");
    const bool confirmed = co_await widgets::bound(hub, answerOf(openQuestion(hub, text, AppColors::error())));
    if (!confirmed) co_return;
    co_await performAccountDeletion(hub, std::move(services));
}

}  // namespace

// The lambda is not a coroutine itself: it passes hub and services by value into the flow, whose
// frame keeps the services alive across its waits. The two functions below work the same way.
void showLogoutDialog(QWidget *hub, std::shared_ptr<const HubServices> services) {
    widgets::start(hub, QStringLiteral("settings"),
                   [hub, services]() -> QCoro::Task<> { return logoutFlow(hub, services); });
}

void showClearBillsDialog(QWidget *hub, std::shared_ptr<const HubServices> services) {
    widgets::start(hub, QStringLiteral("settings"),
                   [hub, services]() -> QCoro::Task<> { return clearBillsFlow(hub, services); });
}

void showDeleteAccountDialog(QWidget *hub, std::shared_ptr<const HubServices> services) {
    widgets::start(hub, QStringLiteral("settings"),
                   [hub, services]() -> QCoro::Task<> { return deleteAccountFlow(hub, services); });
}

// Deletes the account first, then the local data, then signs out. A refused deletion skips the
// clearing of the data but still signs out and leads to the login route, with the reason in a
// dialog instead of a snack. services is taken by value, so the frame holds it even if the caller
// lets go of its own pointer.
QCoro::Task<> performAccountDeletion(QWidget *hub, std::shared_ptr<const HubServices> services) {
    // Not bound to the hub: the device is signed out whatever happens to the screen meanwhile.
    const QPointer<QWidget> alive(hub);
    // Held in a QPointer because the dialog can be destroyed during the waits below; the close is
    // then skipped.
    QPointer<ProgressDialog> progress = ProgressDialog::open(hub, QStringLiteral("Deleting your account..."));
    const utils::Result<> deleted = co_await services->deleteAccountEverywhere();
    if (deleted) {
        // An exception from the clearing must not keep the sign-out from running, so it ends here.
        try {
            co_await services->clearAllData();
        } catch (...) {
            // The sign-out below empties the local data again.
            settingsLog(QStringLiteral("local data not cleared after the deletion: %1").arg(utils::currentCause()));
        }
    }
    co_await services->logout();
    if (progress) progress->close();
    // What follows concerns the screen only, and without the hub there is nothing to show a
    // message over.
    if (!alive) co_return;
    if (deleted)
        showSnack(hub, QStringLiteral("Your account has been deleted. Thank you for using Zerbano POS."), kLongMs);
    else
        showDeletionBlockedDialog(hub, deleted.message());
    goTo(QStringLiteral("/login"));
}

void showDeletionBlockedDialog(QWidget *from, const QString &message) {
    auto *dialog = new DialogRoute(QStringLiteral("Couldn't Delete Account"), true);
    dialog->setObjectName(names::blockedDialog);
    QLabel *text = styledLabel(message, AppTypography::bodyMedium());
    text->setWordWrap(true);
    dialog->body()->addWidget(text);
    // The lambda holds a plain pointer to the dialog, which lasts as long as the button does,
    // since the button sits in the dialog's own body.
    auto *ok = AppButton::primary(QStringLiteral("OK"), [dialog] { dialog->close(); });
    ok->setObjectName(names::blockedDialog + QStringLiteral(".ok"));
    dialog->body()->addWidget(ok, 0, Qt::AlignRight);
    OverlayHost::of(from)->push(dialog);
}

}  // namespace features::settings
