/*
 * Stacks a heading with the amount, a QR code in a rounded box and a caption. The payment link is
 * built once, in the constructor's initializer list, and handed to the code view; nothing here
 * updates it, so another amount or bill needs a new view.
 */
#include "core/widgets/upi_qr_view.h"

#include "core/widgets/qr_code_view.h"

#include "core/scan_codes/upi_link.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/log.h"
#include "core/utils/number_format.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QFont interFont(int weight, double pixelSize, double spacing) {
    // The style serves only to build a font; its name is not set on the label as a textStyle
    // property.
    TextStyle style{"upi", AppTypography::interFamily(), weight, pixelSize, spacing, std::nullopt};
    return style.font();
}

}  // namespace

QString UpiQrView::title(double amount) {
    // Shown without decimals, whereas the link is built from the amount as passed in.
    return QStringLiteral("SCAN & PAY  ₹") + fmt::fixed(amount, 0);
}

UpiQrView::UpiQrView(const QString &upiId, const QString &payeeName, double amount, const QString &billNumber, int side,
                     QWidget *parent)
    : QWidget(parent), link_(buildUpiUri(billNumber, payeeName, upiId, amount)) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Keeps the widget from being made smaller than its contents need, so the code is not
    // squeezed.
    column->setSizeConstraint(QLayout::SetMinimumSize);

    auto *heading = new QLabel(title(amount), this);
    heading->setObjectName(QStringLiteral("upiQr.title"));
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(interFont(800, 14, 0.6));
    heading->setProperty("tone", QStringLiteral("accent"));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    column->addSpacing(12);

    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("upiQr.box"));
    // The object name contains a dot, which has a meaning of its own in a selector and must be
    // escaped. Naming the box keeps the rule off frames inside it, labels included, since QLabel
    // is a QFrame.
    box->setStyleSheet(QStringLiteral("QFrame#upiQr\\.box { background: %1; border-radius: 16px; }")
                           .arg(cssColor(AppColors::background())));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(12, 12, 12, 12);
    auto *code = new QrCodeView(link_, side, box);
    code->setObjectName(QStringLiteral("upiQr.code"));
    boxLayout->addWidget(code);
    column->addWidget(box, 0, Qt::AlignHCenter);
    column->addSpacing(10);

    auto *caption = new QLabel(QStringLiteral("Pay via GPay / PhonePe / Paytm / any UPI app"), this);
    caption->setObjectName(QStringLiteral("upiQr.caption"));
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(interFont(500, 10.5, 0));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(tinted(AppColors::background(), 128))));
    caption->setAlignment(Qt::AlignCenter);
    caption->setWordWrap(true);  // on a phone's receipt card the line is wider than the card
    column->addWidget(caption);
}
