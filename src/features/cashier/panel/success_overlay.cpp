/*
 * Shows what follows once a bill is saved: a brief notice that closes by itself, and a UPI dialog
 * with a QR code, a WhatsApp button and a DONE button. successLook turns two flags into a colour,
 * an icon and an optional hint, and the SuccessOverlay constructor draws them. Callers use the two
 * show functions, which find the OverlayHost from a widget and push a new route onto it, or do
 * nothing when that widget is null. The UPI dialog keeps its own bill and settings but only points
 * to the state container.
 */
#include "features/cashier/panel/success_overlay.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/async.h"
#include "core/widgets/app_button.h"
#include "core/widgets/auto_close_after.h"
#include "core/widgets/line_icons.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_style.h"
#include "core/widgets/upi_qr_view.h"
#include "features/cashier/panel/object_names.h"
#include "features/cashier/panel/panel_style.h"
#include "features/whatsapp/whatsapp_bill_dialog.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::cashier {

using panel_style::rgba;

// Printed gives green with the printer icon; not printed because no paper was wanted gives green
// with the save icon; paper wanted but not printed gives the warning colour, the save icon and the
// hint.
SuccessLook successLook(bool printed, bool wantedPaper) {
    SuccessLook look;
    look.done = printed || !wantedPaper;
    look.colour = look.done ? AppColors::neonGreen() : AppColors::warning();
    look.icon = look.done && printed ? Icon::print : Icon::save;
    // This is the exact opposite of `done`, so the hint and the warning colour come together or
    // not at all.
    look.printerHint = !printed && wantedPaper;
    return look;
}

SuccessOverlay::SuccessOverlay(const QString &numberText, const QString &message, bool printed, bool wantedPaper,
                               QWidget *parent)
    : DialogRoute(QString(), false, parent) {
    setObjectName(names::kSuccessOverlay);
    setMaxWidth(340);
    const SuccessLook look = successLook(printed, wantedPaper);
    // The rule names the surface because QLabel derives from QFrame: a bare QFrame selector would
    // draw the border round every label inside as well.
    surface()->setStyleSheet(
        QStringLiteral("QFrame#dialogSurface{background:%1;border:1px solid %2;border-radius:24px;}")
            .arg(cssColor(AppColors::surface()), rgba(look.colour, 0.30)));
    auto *shadow = new QGraphicsDropShadowEffect(surface());
    shadow->setBlurRadius(32);
    shadow->setOffset(0, 6);
    QColor glow = look.colour;
    glow.setAlphaF(0.35);
    shadow->setColor(glow);
    // The widget takes ownership of the effect, and Qt allows one effect per widget, so setting
    // another here would delete this shadow.
    surface()->setGraphicsEffect(shadow);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(10);
    auto *circle = new QLabel(Icon::glyph(look.icon));
    circle->setObjectName(QStringLiteral("successOverlay.icon"));
    circle->setFixedSize(64, 64);
    circle->setAlignment(Qt::AlignCenter);
    // The radius of 32 is half the fixed size of 64, which makes the square label a circle; change
    // both together.
    circle->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:32px;%2color:%3;}")
                              .arg(rgba(look.colour, 0.20), Icon::css(32), cssColor(look.colour)));
    column->addWidget(circle, 0, Qt::AlignHCenter);
    QLabel *text = styledLabel(message, AppTypography::headingSmall());
    text->setObjectName(QStringLiteral("successOverlay.message"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color:%1;").arg(cssColor(look.colour)));
    column->addWidget(text);
    QLabel *number = styledLabel(numberText, AppTypography::billNumber());
    number->setObjectName(QStringLiteral("successOverlay.number"));
    number->setAlignment(Qt::AlignCenter);
    column->addWidget(number);
    if (look.printerHint) {
        QLabel *hint = styledLabel(QStringLiteral("Connect printer in Settings"), AppTypography::bodySmall());
        hint->setObjectName(QStringLiteral("successOverlay.printerHint"));
        hint->setAlignment(Qt::AlignCenter);
        hint->setProperty("tone", QStringLiteral("secondary"));
        column->addWidget(hint);
    }
    // The content goes in through the timed wrapper because this constructor adds no button to
    // close the overlay with.
    body()->addWidget(new AutoCloseAfter(kShowMs, content));
}

void showSuccessOverlay(QWidget *from, const QString &numberText, const QString &message, bool printed,
                        bool wantedPaper) {
    if (!from) return;
    OverlayHost::of(from)->push(new SuccessOverlay(numberText, message, printed, wantedPaper));
}

// The bill and settings are taken by value because the WhatsApp button needs them long after the
// constructor has returned.
UpiPaymentDialog::UpiPaymentDialog(state::ProviderContainer &container, const QString &billNumber, const QString &upiId,
                                   const QString &payeeName, Bill bill, double amount, RestaurantSettings settings,
                                   QWidget *parent)
    : DialogRoute(QString(), true, parent) {
    setObjectName(names::kUpiDialog);
    setMaxWidth(360);
    panel_style::useStyle(this);
    surface()->setStyleSheet(
        QStringLiteral("QFrame#dialogSurface{background:%1;border-radius:24px;}").arg(cssColor(AppColors::surface())));
    surface()->layout()->setContentsMargins(24, 22, 24, 16);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *saved = new QHBoxLayout;
    saved->addStretch(1);
    saved->addWidget(Icon::label(Icon::checkCircle, AppColors::neonGreen(), 22, content));
    saved->addWidget(panel_style::inkLabel(QStringLiteral("Bill %1 saved").arg(billNumber), panel_style::Ink::accent,
                                           true, content));
    saved->addStretch(1);
    column->addLayout(saved);
    // The QR view sits on a dark panel of its own.
    auto *dark = new QFrame(content);
    dark->setObjectName(QStringLiteral("upiPanel"));
    dark->setStyleSheet(
        QStringLiteral("QFrame#upiPanel{background:%1;border-radius:16px;}").arg(cssColor(AppColors::textPrimary())));
    auto *darkLayout = new QVBoxLayout(dark);
    darkLayout->setContentsMargins(12, 12, 12, 12);
    // The QR code asks for `amount`, which is passed separately from the bill and is not checked
    // against the bill's total.
    darkLayout->addWidget(new UpiQrView(upiId, payeeName, amount, billNumber, 220, dark), 0, Qt::AlignHCenter);
    column->addWidget(dark);
    QLabel *hint =
        styledLabel(QStringLiteral("Show this to the customer to collect payment"), AppTypography::bodySmall());
    hint->setAlignment(Qt::AlignCenter);
    hint->setProperty("tone", QStringLiteral("secondary"));
    column->addWidget(hint);

    auto *whatsApp = AppButton::outlined(QStringLiteral("WHATSAPP BILL"));
    whatsApp->setObjectName(names::kUpiWhatsApp);
    const QColor green = panel_style::colourOf(panel_style::Ink::whatsApp);
    whatsApp->setButtonIcon(lineIcon(LineIcon::chat, green, 18));
    whatsApp->setColor(green);
    whatsApp->setFillWidth();
    // A pointer keeps the lambda from copying the container, which must therefore outlive the
    // dialog.
    state::ProviderContainer *store = &container;
    // The bill and settings move into the button's action here, so code further down the
    // constructor must not read those parameters. The action only reads its copies, so a second
    // press sends the same bill.
    whatsApp->setAction([this, store, bill = std::move(bill), settings = std::move(settings)] {
        auto sending = features::whatsapp::showWhatsAppBillDialog(this, bill, settings, *store);
        // The click handler cannot wait for the sending to finish, so the running task is handed
        // over here instead of being dropped at the end of the lambda.
        async::fireAndForget(std::move(sending), QStringLiteral("WhatsApp"));
    });
    column->addWidget(whatsApp);
    auto *done = AppButton::primary(QStringLiteral("DONE"), [this] { close(); });
    done->setObjectName(names::kUpiDone);
    done->setFillWidth();
    column->addWidget(done);

    // Lets the dialog fit a low window. The content follows the scroll area's width, so only
    // vertical scrolling is needed.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // Measured after all the rows are in, since the size hint depends on them. Content 480 high
    // gets a minimum of 480, while content 700 high gets 560 and can scroll for the rest.
    scroll->setMinimumHeight(std::min(content->sizeHint().height(), 560));
    body()->addWidget(scroll);
}

void showUpiPaymentDialog(QWidget *from, state::ProviderContainer &container, const QString &billNumber,
                          const QString &upiId, const QString &payeeName, const Bill &bill, double amount,
                          const RestaurantSettings &settings) {
    if (!from) return;
    // The bill and settings are copied into the dialog, so a caller may pass locals that are gone
    // while it is still open.
    OverlayHost::of(from)->push(new UpiPaymentDialog(container, billNumber, upiId, payeeName, bill, amount, settings));
}

}  // namespace features::cashier
