/*
 * Shows a pairing code in a dialog, with a button that copies it and one that closes the dialog.
 * The constructor builds the content from top to bottom into body(), and openPairingCodeDialog()
 * puts the finished dialog on screen. The code is fixed once the dialog is built; another code
 * needs another dialog.
 */
#include "features/businesses/pairing_code_dialog.h"

#include "features/businesses/object_names.h"
#include "features/signin/screen_helpers.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_style.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::businesses {

PairingCodeDialog::PairingCodeDialog(const QString &code, QWidget *parent)
    : DialogRoute(QStringLiteral("Pair Windows device"), false, parent) {
    setObjectName(QLatin1String(names::kPairingDialog));
    QLabel *line = styledLabel(QStringLiteral("On your Windows laptop, open Zerbano POS and enter this code:"),
                               AppTypography::bodyMedium());
    line->setWordWrap(true);
    body()->addWidget(line);

    auto *box = new AppCard(nullptr, 16);
    box->setColors(AppColors::neonGreen(), AppColors::railIndicator());
    // An unchecked cast: the card's layout has to be a QBoxLayout.
    auto *boxColumn = static_cast<QBoxLayout *>(box->layout());
    auto *codeLabel = new QLabel(code);
    codeLabel->setObjectName(QLatin1String(names::kPairingCode));
    // The code comes from outside, and plain text shows it character for character, where QLabel's
    // automatic detection could take it for rich text.
    codeLabel->setTextFormat(Qt::PlainText);
    // Selecting by mouse or keyboard gives a second way to copy the code besides the button.
    codeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    codeLabel->setAlignment(Qt::AlignCenter);
    // A copy of the shared price style, so the changes below affect this label alone.
    TextStyle big = AppTypography::priceLarge();
    big.name = "pairingCode";
    big.weight = 900;
    big.pixelSize = 30;
    big.letterSpacing = 4;
    big.color = AppColors::secondary();
    codeLabel->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(big.css()));
    boxColumn->addWidget(codeLabel);
    body()->addWidget(box);

    auto *validityRow = new QHBoxLayout;
    validityRow->setSpacing(6);
    validityRow->addWidget(Icon::label(Icon::timer, AppColors::textSecondary(), 16));
    // Fixed wording: the dialog runs no timer and stays open when that time is over.
    QLabel *validity = styledLabel(QStringLiteral("Valid for 10 minutes · one-time use"), AppTypography::bodySmall());
    validity->setProperty("tone", QStringLiteral("secondary"));
    validity->setWordWrap(true);
    validityRow->addWidget(validity, 1);
    body()->addLayout(validityRow);

    // The code is captured by value, because the constructor's reference parameter may no longer
    // be valid when the button is pressed.
    auto *copy = AppButton::outlined(QStringLiteral("Copy"), [this, code] {
        QGuiApplication::clipboard()->setText(code);
        signin::showSnack(this, QStringLiteral("Code copied"));
    });
    copy->setObjectName(QLatin1String(names::kPairingCopy));
    auto *done = AppButton::primary(QStringLiteral("Done"), [this] { close(); });
    done->setObjectName(QLatin1String(names::kPairingDone));
    body()->addSpacing(4);
    body()->addLayout(actionRow({copy, done}));
}

// Creates the dialog without a parent and pushes it onto the overlay host found from `from`. The
// host is used without a null check, so `from` has to be a widget that has one. The returned
// pointer lets the caller reach the open dialog.
PairingCodeDialog *openPairingCodeDialog(QWidget *from, const QString &code) {
    auto *dialog = new PairingCodeDialog(code);
    OverlayHost::of(from)->push(dialog);
    return dialog;
}

}  // namespace features::businesses
