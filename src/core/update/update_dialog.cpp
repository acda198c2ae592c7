/*
 * Shows an update offer as a dialog and opens its download link. The constructor takes its wording
 * from updateDialogTexts() and lays it out from top to bottom; open() creates the dialog and
 * pushes it on the overlay host found from the given widget. The offer is copied, as download()
 * needs it after the constructor has returned.
 */
#include "core/update/update_dialog.h"

#include "core/update/update_dialog_model.h"
#include "core/update/update_object_names.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/line_icons.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_style.h"
#include "platform/external_links.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

UpdateDialog::UpdateDialog(const UpdateOffer &offer, const QString &runningVersion, QWidget *parent)
    : DialogRoute(QString(), !offer.required, parent), offer_(offer) {
    setObjectName(update_names::dialog);
    setMaxWidth(440);
    const UpdateDialogTexts texts = updateDialogTexts(offer, runningVersion);

    const QColor iconColour = offer.required ? AppColors::error() : AppColors::neonGreen();
    body()->addWidget(iconTitle(offer.required ? LineIcon::shield : LineIcon::systemUpdate, iconColour, texts.title,
                                update_names::title));

    QLabel *message = styledLabel(texts.message, AppTypography::bodyMedium());
    message->setObjectName(update_names::message);
    message->setWordWrap(true);
    body()->addWidget(message);
    // An offer without notes gets no empty label, so code that looks this one up by name may not
    // find it.
    if (!texts.notes.isEmpty()) {
        QLabel *notes = styledLabel(texts.notes, AppTypography::bodySmall());
        notes->setObjectName(update_names::notes);
        notes->setWordWrap(true);
        notes->setProperty("tone", QStringLiteral("secondary"));
        body()->addWidget(notes);
    }
    QLabel *footer = styledLabel(texts.footer, AppTypography::bodySmall());
    footer->setWordWrap(true);
    body()->addWidget(footer);

    QHBoxLayout *actions = actionRow({});
    if (texts.showLater) {
        auto *later = AppButton::outlined(QStringLiteral("LATER"), [this] { close(); });
        later->setObjectName(update_names::later);
        actions->addWidget(later);
    }
    // Inside the lambda the bare name `download` would mean the button being declared, hence
    // `this->`.
    auto *download = AppButton::primary(QStringLiteral("DOWNLOAD"), [this] { this->download(); });
    download->setObjectName(update_names::download);
    download->setButtonIcon(lineIcon(LineIcon::download, Qt::white, 18));
    actions->addWidget(download);
    body()->addSpacing(4);
    body()->addLayout(actions);
}

// An optional dialog closes once the link has been handed over. A required one stays, so the
// button can be pressed again.
void UpdateDialog::download() {
    platform::openExternalLink(offer_.downloadUrl);  // a failure to open is not reported
    if (!offer_.required) close();
}

UpdateDialog *UpdateDialog::open(QWidget *from, const UpdateOffer &offer, const QString &runningVersion) {
    auto *dialog = new UpdateDialog(offer, runningVersion);
    OverlayHost::of(from)->push(dialog);
    return dialog;
}
