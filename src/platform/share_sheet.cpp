#include "platform/share_sheet.h"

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

DesktopShareSheet::DesktopShareSheet(QString documents, Opener open, Copier copy)
    : documents_(documents.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                     : std::move(documents)),
      open_(open ? std::move(open)
                 : Opener([](const QString &file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); })),
      copy_(copy ? std::move(copy) : Copier([](const QString &text) { QGuiApplication::clipboard()->setText(text); })) {}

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
    QFile::remove(kept);
    if (!QFile::copy(path, kept)) throw std::runtime_error("could not copy the file to " + kept.toStdString());
    if (!text.isEmpty()) copy_(text);
    if (!open_(kept)) throw std::runtime_error("no application opens " + kept.toStdString());
    co_return;
}

ShareSheet &shareSheet() {
    static DesktopShareSheet desktop;
    return current() ? *current() : desktop;
}

void setShareSheet(std::shared_ptr<ShareSheet> sheet) {
    current() = std::move(sheet);
}

}  // namespace platform
