#include "features/menu/file_dialog_photo_picker.h"

#include <QCoroSignal>
#include <QFileDialog>

namespace features::menu {

QCoro::Task<std::optional<QString>> FileDialogPhotoPicker::pickImage() {
    auto *dialog = new QFileDialog(parent_, QStringLiteral("Choose a photo"), QString(),
                                   QString::fromLatin1(kPhotoFileFilter));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    auto finished = qCoro(dialog, &QFileDialog::finished);
    const int result = co_await finished;
    if (!guard || result != QDialog::Accepted) co_return std::nullopt;
    const QStringList files = guard->selectedFiles();
    if (files.isEmpty()) co_return std::nullopt;
    co_return files.front();
}

}  // namespace features::menu
