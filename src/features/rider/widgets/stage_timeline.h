#pragma once

// The four stages of a delivery as circular marks joined by thin lines, each stage's label under
// its mark: reached marks filled in the accent colour with a check, later ones grey with a dot.

#include "features/rider/rider_lists.h"

#include <QWidget>

namespace features::rider {

class StageTimeline : public QWidget {
    Q_OBJECT
public:
    explicit StageTimeline(QWidget *parent = nullptr);
    void setStage(DeliveryStage stage);
    DeliveryStage stage() const { return stage_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DeliveryStage stage_ = DeliveryStage::accepted;
};

}  // namespace features::rider
