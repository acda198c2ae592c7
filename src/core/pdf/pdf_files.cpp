/*
 * Turns PDF bytes into a named temporary file and hands it to the share sheet. slug() and
 * fileStamp() supply the parts of a name, writeTemporary() stores the bytes, and sharePdf() offers
 * the file only after that has succeeded, since a failed write throws.
 */
#include "core/pdf/pdf_files.h"

#include "platform/share_sheet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <stdexcept>

namespace pdf {

QString slug(const QString &title) {
    QString out;
    // True while the last character added is the underscore of a run. Runs at the ends leave
    // theirs too: "(Net)" gives "_net_".
    bool inRun = false;
    for (const QChar c : title.toLower()) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) {
            out += c;
            inRun = false;
        } else if (!inRun) {
            out += QLatin1Char('_');
            inRun = true;
        }
    }
    return out;
}

QString fileStamp(const DateTime &when) {
    return QStringLiteral("%1%2%3_%4%5")
        .arg(when.year(), 4, 10, QLatin1Char('0'))
        .arg(when.month(), 2, 10, QLatin1Char('0'))
        .arg(when.day(), 2, 10, QLatin1Char('0'))
        .arg(when.hour(), 2, 10, QLatin1Char('0'))
        .arg(when.minute(), 2, 10, QLatin1Char('0'));
}

QString writeTemporary(const QByteArray &bytes, const QString &fileName) {
    const QString temp = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (temp.isEmpty()) throw std::runtime_error("no temporary folder");
    // A folder of this process's own: two programs sharing a file of the same name within the
    // same minute never write over each other's.
    const QString folder = QDir(temp).filePath(QStringLiteral("zerbano-share-%1").arg(QCoreApplication::applicationPid()));
    if (!QDir().mkpath(folder)) throw std::runtime_error("could not make " + folder.toStdString());
    const QString path = QDir(folder).filePath(fileName);
    QFile file(path);
    // A file of the same name from this process, such as one title shared twice within a minute,
    // is replaced. A short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("could not write " + path.toStdString());
    // Closing flushes QFile's buffer, so whoever opens the path next finds all the bytes.
    file.close();
    return path;
}

QCoro::Task<QString> sharePdf(QByteArray bytes, QString fileName, QString text, QString subject) {
    const QString path = writeTemporary(bytes, fileName);
    co_await platform::shareSheet().shareFile(path, text, subject);
    co_return path;
}

}  // namespace pdf
