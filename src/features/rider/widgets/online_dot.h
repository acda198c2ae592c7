#pragma once

// The online card's status dot: in the accent colour with a halo that grows and fades out over
// and over while the rider is online; grey and still while offline. The halo is a pure function
// of the time, repainted by the shared pulse clock only while online.

#include "core/widgets/pulse_clock.h"

#include <QWidget>

#include <cstdint>

namespace features::rider {

inline constexpr int64_t kHaloCycleMs = 1'100;

// The halo's size as a share of its full size (0.5 up to 1.6) and its opacity (0.8 down to 0)
// `elapsedMs` into the repeating cycle.
struct Halo {
    double scale = 0.5;
    double opacity = 0.8;
};
Halo haloAt(int64_t elapsedMs);

class OnlineDot : public QWidget {
    Q_OBJECT
public:
    explicit OnlineDot(QWidget *parent = nullptr);
    void setOnline(bool online);
    bool online() const { return pulse_.on(); }
    QSize sizeHint() const override { return QSize(28, 28); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Pulse pulse_{this};
};

}  // namespace features::rider
