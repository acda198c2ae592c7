/*
 * Keeps a copy of the shared file in the documents folder, fills the clipboard, and hands the copy
 * to an opener, with the log and the teller as the way out when nothing opens it. The outside
 * effects go through the three functions the constructor stores. Callers reach a sheet through
 * shareSheet(), which prefers the one held in a function-local static over the built-in desktop
 * sheet.
 */
#include "platform/share_sheet.h"

#include "core/utils/log.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QClipboard>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QUrl>

#include <stdexcept>

namespace platform {

namespace {

std::shared_ptr<ShareSheet> &current() {
    static std::shared_ptr<ShareSheet> sheet;
    return sheet;
}

}  // namespace

QString savedToText(const QString &keptPath) {
    return QStringLiteral("Saved to ") + QDir::toNativeSeparators(keptPath);
}

// An empty std::function tests false, so each function left out gets its default here.
DesktopShareSheet::DesktopShareSheet(QString documents, Opener open, Copier copy, Teller tell)
    : documents_(documents.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                     : std::move(documents)),
      open_(open ? std::move(open)
                 : Opener([](const QString &file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); })),
      copy_(copy ? std::move(copy) : Copier([](const QString &text) { QGuiApplication::clipboard()->setText(text); })),
      tell_(tell ? std::move(tell) : Teller([](const QString &) {})) {}

// Only the file name survives: "/tmp/a/bill.pdf" becomes "<documents>/Zerbano/bill.pdf", so
// sources of one name share one place.
QString DesktopShareSheet::keptCopyPath(const QString &path) const {
    return QDir(documents_).filePath(QStringLiteral("Zerbano/") + QFileInfo(path).fileName());
}

QCoro::Task<> DesktopShareSheet::shareText(QString text, QString) {
    copy_(text);
    co_return;
}

QCoro::Task<> DesktopShareSheet::shareFile(QString path, QString text, QString, QString) {
    const QString kept = keptCopyPath(path);
    if (!QDir().mkpath(QFileInfo(kept).absolutePath()))
        throw std::runtime_error("could not make the folder of " + kept.toStdString());
    // QFile::copy does not overwrite, so an earlier copy of this name has to go first.
    QFile::remove(kept);
    if (!QFile::copy(path, kept)) throw std::runtime_error("could not copy the file to " + kept.toStdString());
    if (!text.isEmpty()) copy_(text);
    // The file is saved where the person keeps documents; an opener is only a convenience.
    if (!open_(kept)) {
        logLine(QStringLiteral("[Share] no application opens %1; it stays saved there").arg(kept));
        tell_(savedToText(kept));
    }
    co_return;
}

ShareSheet &shareSheet() {
    static DesktopShareSheet desktop;
    // Looked up on each call, so a sheet set later takes effect at the next call.
    return current() ? *current() : desktop;
}

void setShareSheet(std::shared_ptr<ShareSheet> sheet) {
    current() = std::move(sheet);
}

}  // namespace platform
