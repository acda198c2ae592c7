/*
 * Carries a share from a tap on the till's screen through to the file on disk, and reads that file
 * back for checks. After the tap, the till's own documents folder is polled until a matching file
 * looks complete and the till has passed it on. A PDF obtained this way can then be turned into
 * text by an external reader. Failures end in DriverError, while a file that cannot be opened
 * reads as empty bytes, which the polling takes as not ready yet.
 */
#include "steps/shared_files.h"

#include "driver/device.h"
#include "driver/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace e2e {

QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString shareAndKeep(Device &till, const QString &control, const QString &pattern, const QByteArray &ending) {
    const QDir kept(QDir(till.documentsFolder()).filePath(QStringLiteral("Zerbano")));
    const QStringList patterns{pattern};
    // Two exports within a minute share a name: the last one's copy is made fresh.
    for (const QString &old : kept.entryList(patterns, QDir::Files)) QFile::remove(kept.filePath(old));
    till.click(control);
    QString path, said;
    // Uses the path set by the poll below, so it must run after that assignment. The last visible
    // message stays in said, so one that fades between two polls is still known. When the log
    // already names the path, the message is not read at all.
    const auto handed = [&] {
        if (fileBytes(till.openedFilesLog()).contains(path.toUtf8())) return true;
        const auto message = till.control(QStringLiteral("snackBar.text"));
        if (message && message->visible) said = message->text;
        return said == QStringLiteral("Saved to ") + QDir::toNativeSeparators(path);
    };
    if (!waitUntil(
            [&] {
                const QStringList found = kept.entryList(patterns, QDir::Files);
                if (found.isEmpty()) return false;
                path = kept.filePath(found.first());
                const QByteArray bytes = fileBytes(path);
                // Tested before handed() runs, so a failure message is acted on in the poll after
                // the one that read it.
                if (said.startsWith(QStringLiteral("Could not")))
                    throw DriverError(QStringLiteral("%1 kept %2 and said \"%3\"").arg(control, path, said));
                // The emptiness test is needed because endsWith is true for an empty ending, the
                // default, even on an empty file.
                return !bytes.isEmpty() && bytes.endsWith(ending) && handed();
            },
            Device::kWaitMs))
        throw DriverError(path.isEmpty()
                              ? QStringLiteral("%1 kept no %2 in %3").arg(control, pattern, kept.path())
                              : QStringLiteral("%1 kept %2 but neither opened it nor said where it was saved (the "
                                               "till said \"%3\")")
                                    .arg(control, path, said));
    // What a person saw of it, kept beside the device's other pictures.
    if (!said.isEmpty())
        till.screenshot(QDir(QFileInfo(till.dataFolder()).path()).filePath(QStringLiteral("share-message.png")));
    // What the till says of the share goes before the next tap.
    till.waitGone(QStringLiteral("snackBar.text"));
    return path;
}

QString pdfText(const QString &file) {
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // waitForFinished is also false when the program could not be started, so a machine without
    // pdftotext fails here too.
    if (!reader.waitForFinished(Device::kWaitMs) || reader.exitCode() != 0)
        throw DriverError(QStringLiteral("pdftotext could not read %1: %2")
                              .arg(file, QString::fromUtf8(reader.readAllStandardError())));
    return QString::fromUtf8(reader.readAllStandardOutput());
}

}  // namespace e2e
