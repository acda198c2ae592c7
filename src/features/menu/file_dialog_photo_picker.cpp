/*
 * Asks the platform for a photo file, filtered to pictures, over the picker's parent widget.
 */
#include "features/menu/file_dialog_photo_picker.h"

#include "platform/file_picker.h"

namespace features::menu {

QCoro::Task<std::optional<QString>> FileDialogPhotoPicker::pickImage() {
    return platform::pickFile(parent_, QStringLiteral("Choose a photo"), QString::fromLatin1(kPhotoFileFilter));
}

}  // namespace features::menu
