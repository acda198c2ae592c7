/*
 * Draws a link's QR picture and packs its pixels into printer bands, either on the calling thread
 * or through offMain.
 */
#include "core/printer/qr_bands.h"

#include "core/printer/escstar_bands.h"
#include "core/scan_codes/qr_code.h"
#include "core/utils/background_worker.h"

namespace qr {

QByteArray bandsSync(const QString &text, int paperDots, double fraction) {
    const QImage img = buildImage(text, paperDots, fraction);
    return escstar::packBands(escstar::rgbaBytes(img), img.width(), img.height());
}

QCoro::Task<QByteArray> bands(const QString &text, int paperDots, double fraction) {
    // The lambda owns a copy of the text, so the worker does not depend on the caller's string.
    auto work = offMain([text, paperDots, fraction]() { return bandsSync(text, paperDots, fraction); });
    co_return co_await std::move(work);
}

}  // namespace qr
