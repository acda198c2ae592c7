#pragma once

// The file side of a PDF: its name, the temporary copy and the hand-off to the share sheet.

#include "core/utils/date_time.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace pdf {

// The title in lower case with every run of characters other than a-z and 0-9 as one "_"
// ("Profit & Loss" gives "profit_loss").
QString slug(const QString &title);
// "20261218_0715": the date-time's own calendar fields.
QString fileStamp(const DateTime &when);
// Writes the bytes to `fileName` in the temporary folder and returns the path. Throws
// std::runtime_error when the file cannot be written.
QString writeTemporary(const QByteArray &bytes, const QString &fileName);
// Writes the bytes as above and offers the file on the share sheet (platform::shareSheet()); a
// failure is thrown to the caller. Answers the written path.
QCoro::Task<QString> sharePdf(QByteArray bytes, QString fileName, QString text, QString subject);

}  // namespace pdf
