/*
 * Encodes the link once, in the constructor, and draws the resulting grid of modules at every
 * paint. The symbol sits behind a pointer because the header only declares its type.
 */
#include "core/widgets/qr_code_view.h"

#include "core/scan_codes/qr_code.h"
#include "core/utils/log.h"

#include <QPainter>

QrCodeView::QrCodeView(const QString &link, int side, QWidget *parent)
    : QWidget(parent), symbol_(std::make_unique<qr::Symbol>()) {
    setFixedSize(side, side);
    try {
        *symbol_ = qr::encode(link, qr::ErrorCorrection::L);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[QrCode] no code: %1").arg(QString::fromUtf8(e.what())));
    }
}

// Defined here, where qr::Symbol is complete, as the unique_ptr needs the full type to delete it.
QrCodeView::~QrCodeView() = default;

void QrCodeView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // Without modules only the white ground is drawn, and the division below is avoided.
    if (symbol_->modules == 0) return;
    const double margin = 10;
    // A side of 270 with 25 modules gives (270 - 20) / 25 = 10 pixels each. Other sides give
    // fractions, so each square is drawn 0.01 larger to leave no gap to its neighbour.
    const double module = (width() - 2 * margin) / symbol_->modules;
    for (int r = 0; r < symbol_->modules; ++r)
        for (int c = 0; c < symbol_->modules; ++c)
            if (symbol_->isDark(r, c))
                p.fillRect(QRectF(margin + c * module, margin + r * module, module, module).adjusted(0, 0, 0.01, 0.01),
                           Qt::black);
}
