#pragma once

#include "core/widgets/route.h"
#include "core/widgets/widgets_fwd.h"

// A route drawn over the whole window: a dimming scrim and a surface holding the content.
// A dismissible one closes, without an answer, on a click on the scrim or on Escape.
class ModalRoute : public Route {
    Q_OBJECT
public:
    explicit ModalRoute(bool dismissible, QWidget *parent = nullptr);
    bool isDismissible() const { return dismissible_; }
    QFrame *surface() const { return surface_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    // Places the surface in the route's rectangle.
    virtual void placeSurface() = 0;

    QFrame *surface_;

private:
    bool dismissible_;
};
