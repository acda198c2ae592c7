#pragma once

#include "core/utils/clock.h"
#include "core/widgets/widgets_fwd.h"

#include <QObject>
#include <QPointF>

#include <functional>

// The tap wrapper of cards, chips, tiles, rows and icon buttons: taps, a long press and
// horizontal drags on any widget. The hand cursor shows when a tap or long press is handled
// (drag handlers alone keep the surrounding cursor).
class HandTap : public QObject {
    Q_OBJECT
public:
    static constexpr int64_t kLongPressMs = 500;
    static constexpr double kDragSlop = 8;  // logical pixels before a press becomes a drag

    struct Handlers {
        std::function<void()> onTap;
        std::function<void()> onLongPress;
        std::function<void(QPointF)> onHorizontalDragStart;   // where it started, in the widget
        std::function<void(double)> onHorizontalDragUpdate;   // sideways movement since the last update
        std::function<void()> onHorizontalDragEnd;
    };

    // Installs the handlers on `widget` (replacing earlier ones); owned by the widget.
    static HandTap *on(QWidget *widget, Handlers handlers);
    ~HandTap() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    HandTap(QWidget *widget, Handlers handlers);
    void cancelLongPress();

    QWidget *widget_;
    Handlers handlers_;
    QPointF pressAt_;
    double lastX_ = 0;
    bool pressed_ = false;
    bool dragging_ = false;
    bool longPressed_ = false;
    Clock::TimerId longPress_ = 0;
};
