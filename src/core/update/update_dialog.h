#pragma once

#include "core/update/update_manifest.h"
#include "core/widgets/dialogs.h"

// Leads to the installer's download link. A required update cannot be closed: no "LATER", no
// tap outside, no Escape; "DOWNLOAD" opens the link and leaves it open.
class UpdateDialog : public DialogRoute {
    Q_OBJECT
public:
    UpdateDialog(const UpdateOffer &offer, const QString &runningVersion, QWidget *parent = nullptr);

    // Opens the dialog over the window of `from`.
    static UpdateDialog *open(QWidget *from, const UpdateOffer &offer, const QString &runningVersion);

private:
    void download();

    UpdateOffer offer_;
};
