#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <stdexcept>
#include <vector>

// QR symbols of a text's UTF-8 bytes in byte mode, the smallest version that holds it. Receipts
// print at error correction M, drawn with a 4-module quiet zone; screens choose their own level.
namespace qr {

class QrError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr double kPaymentFraction = 0.78;
constexpr double kLoyaltyFraction = 0.46;

struct Symbol {
    int version = 0;
    int modules = 0;         // modules on a side
    std::vector<bool> dark;  // row by row
    bool isDark(int row, int col) const { return dark[size_t(row) * modules + col]; }
};

enum class ErrorCorrection { L, M, Q, H };

// Throws QrError when the text does not fit a version 40 symbol.
Symbol encode(const QString &text, ErrorCorrection level = ErrorCorrection::M);

// Dots a module: the largest k with (modules + 8) * k <= floor(paperDots * fraction), at least 3.
int moduleDots(int modules, int paperDots, double fraction);

// A white square of (modules + 8) * k dots with the dark modules in black.
QImage buildImage(const QString &text, int paperDots, double fraction = kPaymentFraction);

}  // namespace qr
