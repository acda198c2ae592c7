/*
 * Lays out a sticker from an ordering kind and a link. The constructor fixes everything but the
 * name, which starts empty and arrives through setName().
 */
#include "features/settings/widgets/ordering_qr_sticker.h"

#include "core/widgets/qr_code_view.h"
#include "features/settings/ordering_qr_model.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace features::settings {

namespace {

// Plain text keeps characters such as "<" in a name from being read as markup.
QLabel *text(const QString &value, int pixelSize, bool bold, const QColor &colour, double spacing = 0) {
    auto *label = new QLabel(value);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    if (spacing > 0) font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    return label;
}

}  // namespace

OrderingQrSticker::OrderingQrSticker(const OrderingQrKind &kind, const QString &link, QWidget *parent)
    : QFrame(parent), name_(text(QString(), 18, true, QColor::fromRgb(0x111827))) {
    setObjectName(kind.key + QStringLiteral(".sticker"));
    setFixedWidth(300);
    setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 16px; }").arg(objectName()));
    auto *column = new QVBoxLayout(this);
    // Margins of 24 leave 252 of the 300 for content, so the code of 220 has 16 to spare on each
    // side.
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);
    column->addWidget(name_);
    column->addWidget(text(kind.callToScan, 11, true, kind.accent, 1.5));
    column->addWidget(new QrCodeView(link, 220), 0, Qt::AlignHCenter);
    QLabel *chip = text(kind.label, 12, true, kind.accent, 1);
    // This replaces the whole style sheet set by text(), so the colour has to be repeated. The
    // background is the accent at alpha 30 of 255, about 12 percent; HexArgb writes that alpha
    // first, as "1e".
    chip->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 4px 12px;")
            .arg(kind.accent.name(),
                 QColor(kind.accent.red(), kind.accent.green(), kind.accent.blue(), 30).name(QColor::HexArgb)));
    column->addWidget(chip, 0, Qt::AlignHCenter);
    column->addWidget(text(kind.footer, 9, false, QColor::fromRgb(0x6B7280)));
}

void OrderingQrSticker::setName(const QString &name) {
    name_->setText(name.toUpper());
}

}  // namespace features::settings
