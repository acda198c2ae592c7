#pragma once

#include "core/theme/icon.h"

// The voice tab's texts for the controller's state, and the level meter's geometry.

#include <QString>

#include <cstdint>
#include <optional>

namespace features::waiter_tablet {

class VoiceTabController;

struct VoiceTabView {
    bool errorView = false;
    QString errorText;
    bool openSettings = false;
    QString flash;  // with its mark: "✓ …" or "⚠ …"
    QString status;
    Icon::Name micIcon = Icon::mic;
    QString hint;
    QString readyTitle;
};

VoiceTabView voiceTabView(const VoiceTabController &controller);
// "01:15": minutes and seconds, both padded.
QString paddedDuration(int64_t ms);
// (dB + 50) / 50 within 0.1 … 1.0.
double meterLevel(double levelDb);
// One bar: (u × 0.3 + level × 0.7) × 36 within 4 … 36.
double barHeight(double u, double level);

}  // namespace features::waiter_tablet
