#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

// The system's share sheet for one file with a text.
namespace platform {

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    // Offers the file at `path`; a failure to share is thrown to the caller.
    virtual QCoro::Task<> shareFile(QString path, QString text, QString subject) = 0;
};

// The desktop has no share sheet: the file is kept under "Zerbano" in the documents folder
// and opened with its default application.
class DesktopShareSheet : public ShareSheet {
public:
    QCoro::Task<> shareFile(QString path, QString text, QString subject) override;
    // Where the kept copy of `path` goes ("<documents>/Zerbano/<file name>").
    static QString keptCopyPath(const QString &path);
};

// The share sheet in use (the desktop's unless one was set).
ShareSheet &shareSheet();
// Tests put a recorder here; null restores the desktop's.
void setShareSheet(std::shared_ptr<ShareSheet> sheet);

}  // namespace platform
