#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

// The system's share sheet for one file with a text, or for a text alone.
namespace platform {

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    // Offers the file at `path` (of `mimeType` when given); a failure to share is thrown to the caller.
    virtual QCoro::Task<> shareFile(QString path, QString text, QString subject, QString mimeType = {}) = 0;
    virtual QCoro::Task<> shareText(QString text, QString subject) = 0;
};

// The desktop has no share sheet: the file is kept under "Zerbano" in the documents folder
// and opened with its default application, and a text goes to the clipboard, ready to be
// pasted into a chat. A kept file that no application opens is still shared: the person is
// told where it was saved.
class DesktopShareSheet : public ShareSheet {
public:
    // Opens a file with its default application; false when none took it.
    using Opener = std::function<bool(const QString &path)>;
    using Copier = std::function<void(const QString &text)>;
    // Shows the person a short message of the share sheet's own.
    using Teller = std::function<void(const QString &text)>;
    // For tests; by default the user's documents folder, QDesktopServices, the clipboard and
    // only the log for the message (the application gives it a window to show on).
    explicit DesktopShareSheet(QString documents = {}, Opener open = {}, Copier copy = {}, Teller tell = {});
    // The file's own extension picks the application; the MIME type is not needed. Throws only
    // when the copy cannot be kept.
    QCoro::Task<> shareFile(QString path, QString text, QString subject, QString mimeType = {}) override;
    QCoro::Task<> shareText(QString text, QString subject) override;
    // Where the kept copy of `path` goes ("<documents>/Zerbano/<file name>").
    QString keptCopyPath(const QString &path) const;

private:
    QString documents_;
    Opener open_;
    Copier copy_;
    Teller tell_;
};

// What the desktop's share sheet says of a kept file that no application opened:
// "Saved to <path>".
QString savedToText(const QString &keptPath);

// The share sheet in use (the desktop's unless one was set).
ShareSheet &shareSheet();
// Tests put a recorder here; null restores the desktop's.
void setShareSheet(std::shared_ptr<ShareSheet> sheet);

}  // namespace platform
