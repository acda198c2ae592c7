/*
 * Turns printer bytes back into pictures and reads the QR codes in them, so tests can judge what
 * would appear on paper. readBandRuns finds runs of bands and paints their column bytes into an
 * image; zbarDecode saves an image as a temporary PNG and returns the trimmed text that zbarimg
 * prints for it.
 */
#include "band_reader.h"

#include <QProcess>
#include <QTemporaryDir>

QList<BandRun> readBandRuns(const QByteArray &bytes) {
    QList<BandRun> runs;
    const QByteArray open = QByteArray::fromHex("1b3310");
    qsizetype pos = 0;
    while ((pos = bytes.indexOf(open, pos)) >= 0) {
        BandRun run;
        run.start = pos;
        qsizetype p = pos + 3;
        QList<QByteArray> columns;
        while (p + 5 <= bytes.size() && bytes.mid(p, 3) == QByteArray::fromHex("1b2a21")) {
            // Low byte first: 40 02 gives 0x0240 = 576 columns.
            const int w = uchar(bytes[p + 3]) | (uchar(bytes[p + 4]) << 8);
            if (run.width && w != run.width) break;
            run.width = w;
            if (p + 5 + 3 * w + 1 > bytes.size() || bytes[p + 5 + 3 * w] != '\n') break;
            columns << bytes.mid(p + 5, 3 * w);
            p += 5 + 3 * w + 1;
        }
        // A run needs at least one band with ESC 2 right behind the last; otherwise the scan
        // resumes just past this opener.
        if (columns.isEmpty() || bytes.mid(p, 2) != QByteArray::fromHex("1b32")) {
            pos += 3;
            continue;
        }
        run.end = p + 2;
        run.bands = int(columns.size());
        run.image = QImage(run.width, 24 * run.bands, QImage::Format_RGB32);
        run.image.fill(Qt::white);
        for (int b = 0; b < run.bands; ++b)
            for (int x = 0; x < run.width; ++x)
                for (int k = 0; k < 3; ++k) {
                    // The high bit is the topmost dot: in band 2, byte k = 1 with m = 0 lands on
                    // row 2 * 24 + 8 = 56.
                    const uchar byte = uchar(columns[b][3 * x + k]);
                    for (int m = 0; m < 8; ++m)
                        if (byte & (0x80 >> m)) run.image.setPixel(x, 24 * b + 8 * k + m, qRgb(0, 0, 0));
                }
        runs << run;
        pos = run.end;
    }
    return runs;
}

QString zbarDecode(const QImage &image) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qr.png"));
    image.save(file);
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    zbar.waitForFinished(30000);
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}
