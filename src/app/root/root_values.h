#pragma once

#include "core/state/providers.h"
#include "core/widgets/snack_bar_message.h"

#include <QString>

// The look of the region: always the UAE look, whatever the settings say. The theme flag and
// the splash screen's look follow it.
inline const auto regionIsUaeProvider =
    state::Provider<bool>(QStringLiteral("regionIsUae"), [](state::Ref &) { return true; });

// Shows short messages (snack bars) at the bottom of the root view, one at a time.
class RootMessenger {
public:
    virtual ~RootMessenger() = default;
    virtual void showSnackBar(const SnackBarMessage &message) = 0;
    void showSnackBar(const QString &text) {
        SnackBarMessage message;
        message.text = text;
        showSnackBar(message);
    }
};

// The root view's messenger for services that run outside any screen; null until the root
// view exists, and then such services show nothing.
RootMessenger *rootMessenger();
void setRootMessenger(RootMessenger *messenger);
