/*
 * Turns text into a QR symbol with libqrencode and paints it as an image sized for the paper.
 * buildImage runs the whole path: encode gives the modules, moduleDots the size of each, and the
 * painter fills the dark ones.
 */
#include "core/scan_codes/qr_code.h"

#include <QPainter>

#include <qrencode.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace qr {

namespace {
QRecLevel levelOf(ErrorCorrection level) {
    switch (level) {
    case ErrorCorrection::L: return QR_ECLEVEL_L;
    case ErrorCorrection::M: return QR_ECLEVEL_M;
    case ErrorCorrection::Q: return QR_ECLEVEL_Q;
    case ErrorCorrection::H: return QR_ECLEVEL_H;
    }
    return QR_ECLEVEL_M;
}
}  // namespace

Symbol encode(const QString &text, ErrorCorrection level) {
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library take the smallest symbol that fits. The pointer frees the
    // library's result on every way out, exceptions included.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(utf8.size()), reinterpret_cast<const unsigned char *>(utf8.constData()), 0, levelOf(level)),
        &QRcode_free);
    if (!code) throw QrError(QStringLiteral("QR code: text of %1 bytes does not fit").arg(utf8.size()).toStdString());
    Symbol s;
    s.version = code->version;
    s.modules = code->width;
    s.dark.resize(size_t(s.modules) * s.modules);
    // In libqrencode's module bytes only the lowest bit is the colour; the others carry flags.
    for (size_t i = 0; i < s.dark.size(); ++i) s.dark[i] = code->data[i] & 1;
    return s;
}

int moduleDots(int modules, int paperDots, double fraction) {
    const int room = int(std::floor(paperDots * fraction));
    // The 8 is the quiet zone, 4 modules on each side. For 33 modules, 384 dots and 0.78 the room
    // is 299, and 299 / 41 gives 7. The minimum of 3 holds even when the symbol then exceeds the
    // room.
    return std::max(3, room / (modules + 8));
}

QImage buildImage(const QString &text, int paperDots, double fraction) {
    const Symbol s = encode(text);
    const int k = moduleDots(s.modules, paperDots, fraction);
    const int side = (s.modules + 8) * k;
    QImage img(side, side, QImage::Format_RGBA8888);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int r = 0; r < s.modules; ++r)
        for (int c = 0; c < s.modules; ++c)
            if (s.isDark(r, c)) p.fillRect((c + 4) * k, (r + 4) * k, k, k, Qt::black);
    p.end();
    return img;
}

}  // namespace qr
