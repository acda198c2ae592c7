#pragma once

// The top bar's small controls: a pill, a framed group of pills, the square icon buttons.

#include "features/cashier/screen/top_bar_model.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace features::cashier {

QColor accentColor(PillAccent accent);

// One pill: icon and label, tinted in its accent while selected.
class SegmentPill : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kLookChangeMs = 180;

    SegmentPill(const TopBarPill &pill, QWidget *parent = nullptr);
    const TopBarPill &pill() const { return pill_; }
    // New texts and look; a change of selection eases in.
    void setPill(const TopBarPill &pill);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TopBarPill pill_;
    qreal lit_ = 0;  // 0 unselected .. 1 selected
    QVariantAnimation *ease_ = nullptr;
};

// A framed row of pills.
class SegmentGroup : public QWidget {
    Q_OBJECT
public:
    explicit SegmentGroup(QWidget *parent = nullptr);
    void addPill(SegmentPill *pill);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A 38 x 38 square icon button, tinted in the accent while active; the refresh button spins
// (one turn in 800 ms) while busy.
class SquareIconButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSize = 38;
    explicit SquareIconButton(Icon::Name icon, QWidget *parent = nullptr);
    void setIcon(Icon::Name icon);
    void setActive(bool active);
    void setSpinning(bool spinning);
    bool isSpinning() const;
    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Icon::Name icon_;
    bool active_ = false;
    QVariantAnimation *spin_ = nullptr;
    qreal angle_ = 0;
};

}  // namespace features::cashier
