#pragma once

#include "core/update/update_manifest.h"

// The texts of the update dialog for an offer, with the running version.
struct UpdateDialogTexts {
    QString title;
    QString message;
    QString notes;  // empty: no notes line
    QString footer;
    bool showLater = false;
};

UpdateDialogTexts updateDialogTexts(const UpdateOffer &offer, const QString &running);
