#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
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
    // Opens a file with its default application; false when none took it.
    using Opener = std::function<bool(const QString &path)>;
    // `documents` and `open` for tests; by default the user's documents folder and QDesktopServices.
    explicit DesktopShareSheet(QString documents = {}, Opener open = {});
    QCoro::Task<> shareFile(QString path, QString text, QString subject) override;
    // Where the kept copy of `path` goes ("<documents>/Zerbano/<file name>").
    QString keptCopyPath(const QString &path) const;

private:
    QString documents_;
    Opener open_;
};

// The share sheet in use (the desktop's unless one was set).
ShareSheet &shareSheet();
// Tests put a recorder here; null restores the desktop's.
void setShareSheet(std::shared_ptr<ShareSheet> sheet);

}  // namespace platform
