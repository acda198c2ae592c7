#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// Reads ESC * 33 band runs back into a picture, as a printer would print them.
struct BandRun {
    qsizetype start = -1;  // offset of the ESC 3 16 that opens the run
    qsizetype end = -1;    // offset just past its ESC 2
    int width = 0;
    int bands = 0;
    QImage image;  // white paper, black dots; 24 rows a band
};

// Every run of bands in `bytes`, in order. A malformed run stops the search.
QList<BandRun> readBandRuns(const QByteArray &bytes);

// Decodes QR codes in `image` with zbarimg; the payloads, one a line.
QString zbarDecode(const QImage &image);
