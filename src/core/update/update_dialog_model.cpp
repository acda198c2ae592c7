/*
 * Chooses the update dialog's wording from the offer and the running version, without touching any
 * widget.
 */
#include "core/update/update_dialog_model.h"

UpdateDialogTexts updateDialogTexts(const UpdateOffer &offer, const QString &running) {
    UpdateDialogTexts texts;
    if (offer.required) {
        texts.title = QStringLiteral("Update required");
        texts.message = QStringLiteral(
                            "This version (%1) has a known problem that can black the screen during billing. "
                            "Please update to %2 to continue.")
                            .arg(running, offer.latestVersion);
    } else {
        texts.title = QStringLiteral("Update available");
        // The new version comes first here and the running one second, the reverse of the required
        // message. Only this branch turns on the "LATER" button.
        texts.message = QStringLiteral("Zerbano POS %1 is ready (you have %2).").arg(offer.latestVersion, running);
        texts.showLater = true;
    }
    texts.notes = offer.notes;
    texts.footer =
        QStringLiteral("Download the installer, close this app, and run it — settings and printer pairing are kept.");
    return texts;
}
