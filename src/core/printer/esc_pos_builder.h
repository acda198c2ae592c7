#pragma once

#include "core/printer/print_style.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <utility>

// The ESC/POS vocabulary of every ticket, bound to one paper size. It remembers the style
// last sent, so each line sends only what changed. One builder per ticket, used from the
// initialise onwards in one pass.
class EscPosBuilder {
public:
    explicit EscPosBuilder(int paperWidthMm);

    int paperWidthMm() const { return paperMm_; }
    int columns() const;
    int dots() const;

    // ESC @; the current style becomes the default without sending it.
    void initialise();
    // ESC t 0: character code table 0.
    void codeTable0();
    // Bytes that are no builder operation (drawer pulse, buzzer, pictures packed elsewhere).
    void raw(const QByteArray &bytes);
    // Room for `bytes` more, so a long ticket is not copied as it grows.
    void reserve(qsizetype bytes) { bytes_.reserve(bytes_.size() + bytes); }

    // Only what differs from the current style, then always FS . (Kanji mode off).
    void styleChange(const PrintStyle &style);
    // ESC $ 0 0, the style change, the text, LF. Throws ticket_text::UnprintableText.
    void line(const QString &text, const PrintStyle &style = {});
    // A line of 32 or 48 dashes in the default style.
    void rule();
    void blankLines(int n);
    // ESC d n, only for 0 <= n <= 255.
    void feed(int n);
    // Five LFs, then GS V "0".
    void cut();
    // A picture as 24-dot bands; a dot prints where the luminance is below 128.
    void bitImage(const QImage &image, PrintAlign align);
    // Text of a double-width style on one line as written when it fits half the columns,
    // else wrapped at half the columns, one line a piece.
    void wideBanner(const QString &text, const PrintStyle &style);

    const QByteArray &bytes() const { return bytes_; }
    QByteArray take() { return std::exchange(bytes_, {}); }

private:
    int paperMm_;
    PrintStyle current_;
    QByteArray bytes_;
};
