/*
 * Shows a non-blocking open-file dialog and resumes with the chosen path once it finishes; every
 * other ending gives nullopt.
 */
#include "platform/file_picker.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QPointer>

namespace platform {

QCoro::Task<std::optional<QString>> pickFile(QWidget *parent, QString title, QString filter) {
    auto *dialog = new QFileDialog(parent, title, QString(), filter);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // The dialog deletes itself on close, maybe before the coroutine resumes.
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    // open() returns at once, and finished comes from the event loop, so starting the wait after
    // it misses nothing.
    auto finished = qCoro(dialog, &QFileDialog::finished);
    const int result = co_await finished;
    if (!guard || result != QDialog::Accepted) co_return std::nullopt;
    const QStringList files = guard->selectedFiles();
    if (files.isEmpty()) co_return std::nullopt;
    co_return files.front();
}

}  // namespace platform
