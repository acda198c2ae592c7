#pragma once

#include "core/widgets/widgets_fwd.h"
#include "features/waiter_tablet/taking/kitchen_stage.h"

#include <QFrame>

#include <array>

namespace features::waiter_tablet {

class PulseHalo;
class PulsingDots;
class ShimmerBar;

// The four kitchen stages with their circles, DONE tags and the active subtitles, then the
// progress bar with its label. Updated in place.
class StageCard : public QFrame {
    Q_OBJECT
public:
    explicit StageCard(QWidget *parent = nullptr);
    void setStages(const std::array<StageRow, 4> &rows, double progress, const QString &progressLabel);

private:
    struct Row {
        QLabel *circle;
        PulseHalo *glow;
        QLabel *title;
        PulseHalo *titleGlow;
        QLabel *done;
        PulsingDots *dots;
        QLabel *subtitle;
    };
    std::array<Row, 4> rows_{};
    QLabel *progressLabel_;
    ShimmerBar *bar_;
};

}  // namespace features::waiter_tablet
