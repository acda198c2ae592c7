#pragma once

#include <QByteArray>
#include <QString>

namespace e2e {

class Device;

// Taps `control` and waits until the desktop share sheet kept a file named like `pattern`
// ("sales_report_*.csv") under "<Documents>/Zerbano" whose bytes end with `ending`, and handed
// it on: the stand-in xdg-open saw it, or (Qt's offscreen platform opens no documents) the till
// said "Saved to <path>". A message that the share failed is an error at once. Older files of
// the pattern are removed first; returns the kept file's path, once the message is gone.
QString shareAndKeep(Device &till, const QString &control, const QString &pattern, const QByteArray &ending = {});
QByteArray fileBytes(const QString &path);
// The text of a PDF as `pdftotext -layout` reads it.
QString pdfText(const QString &file);

}  // namespace e2e
