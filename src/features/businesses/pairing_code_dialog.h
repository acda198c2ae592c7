#pragma once

#include "core/widgets/dialogs.h"

#include <QString>

namespace features::businesses {

// "Pair Windows device": the one-time code, "Copy" (to the clipboard; the dialog stays) and "Done".
class PairingCodeDialog : public DialogRoute {
    Q_OBJECT
public:
    explicit PairingCodeDialog(const QString &code, QWidget *parent = nullptr);
};

PairingCodeDialog *openPairingCodeDialog(QWidget *from, const QString &code);

}  // namespace features::businesses
