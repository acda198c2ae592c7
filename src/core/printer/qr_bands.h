#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace qr {

// A link's QR picture packed as ESC * bands (dots below luminance 160), on a background worker.
QByteArray bandsSync(const QString &text, int paperDots, double fraction);
QCoro::Task<QByteArray> bands(const QString &text, int paperDots, double fraction);

}  // namespace qr
