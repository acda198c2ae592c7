#pragma once

// A track with a round knob the rider drags to the end to confirm a step. Released at 85 % of
// the travel or more it confirms: the knob shows a spinner and takes no drags while the action
// runs, then springs back; below that it springs back at once. A failing action is logged.

#include "core/theme/icon.h"

#include <QColor>
#include <QCoroTask>
#include <QWidget>

#include <functional>

class QPropertyAnimation;

namespace features::rider {

class SwipeToConfirm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double offset READ offset WRITE setOffset)
public:
    using Action = std::function<QCoro::Task<>()>;
    SwipeToConfirm(QString label, Icon::Name knobIcon, QColor color, Action action, QWidget *parent = nullptr);

    double offset() const { return offset_; }
    void setOffset(double offset);
    bool busy() const { return busy_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void animateTo(double offset);
    void confirm();

    QString label_;
    Icon::Name icon_;
    QColor color_;
    Action action_;
    double offset_ = 0;
    bool dragging_ = false;
    bool busy_ = false;
    double lastX_ = 0;
    QPropertyAnimation *animation_;
};

}  // namespace features::rider
