#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The device's picture gallery: on the desktop, the user's pictures folder.
namespace platform {

enum class GallerySave { Ok, AccessDenied, NoSpace, Unsupported, Other };

struct Gallery {
    // Whether pictures may be written now, asking the user where the platform asks.
    std::function<bool()> access;
    // Saves a PNG picture as "<name>.png".
    std::function<GallerySave(const QString &name, const QByteArray &png)> savePng;
};

// The words for a failed save: "Not enough space for storage." etc.
QString gallerySaveErrorText(GallerySave outcome);

// The gallery in use; tests set their own, an empty one restores the device's.
const Gallery &gallery();
void setGallery(Gallery gallery);

// The device's own: "<name>.png" in the pictures folder. A name that is not a plain file name,
// or bytes that are not a PNG picture, are refused as unsupported.
Gallery deviceGallery();

}  // namespace platform
