#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QString>

#include <optional>

// The receipt logo as printer bands: decoded once per link, file and paper width, packed
// once per decoded logo, both kept in memory. Every failure means "no logo on this bill".
namespace bill_logo {

constexpr int kMaxHeight = 220;
// Pictures with more pixels than this are refused before they are decoded.
constexpr qint64 kMaxSourcePixels = 40'000'000;

inline int maxWidthFor(int paperWidthMm) {
    return paperWidthMm == 58 ? 300 : 460;
}

// Decodes any format the image codec knows, lays it on white, greys it and fits it into
// `maxWidth` x 220 keeping its proportions; none when it cannot be read or is too large.
std::optional<QImage> decode(const QByteArray &bytes, int maxWidth);

// Each pixel laid over white as grey, packed with a threshold of 128.
QByteArray bandsSync(const QByteArray &rgba, int width, int height);

// The decoded logo of `logoUrl` for the paper, or none.
QCoro::Task<std::optional<QImage>> load(std::optional<QString> logoUrl, int paperWidthMm);

// The logo's bands (ESC 3 16, bands, ESC 2), or none.
QCoro::Task<std::optional<QByteArray>> loadBands(std::optional<QString> logoUrl, int paperWidthMm);

// Forgets the decoded logo and its bands (tests).
void forget();

}  // namespace bill_logo
