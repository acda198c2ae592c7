#pragma once

#include "features/menu/menu_photos.h"

#include <QPointer>
#include <QWidget>

namespace features::menu {

// The desktop's picture picker: an open-file dialog for pictures over `parent`.
class FileDialogPhotoPicker final : public PhotoPicker {
public:
    explicit FileDialogPhotoPicker(QWidget *parent) : parent_(parent) {}
    QCoro::Task<std::optional<QString>> pickImage() override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace features::menu
