#pragma once

#include "core/widgets/route.h"

#include <QWidget>

#include <vector>

// The layer over the main window's content where dialogs and sheets are drawn, one over the
// other. Each overlay route covers the whole window (its scrim takes the clicks).
class OverlayHost : public QWidget, public RouteStack {
    Q_OBJECT
public:
    explicit OverlayHost(QWidget *window);
    ~OverlayHost() override;

    // The host of the window that holds `widget` (made on first use), or null without a window.
    static OverlayHost *of(QWidget *widget);

    // Shows `route` on top; the host owns it from now on.
    void push(Route *route);
    bool isTop(const Route *route) const override;
    void pop(QVariant result = {}) override;
    void remove(Route *route, QVariant result = {}) override;
    int depth() const { return int(routes_.size()); }
    Route *top() const { return routes_.empty() ? nullptr : routes_.back(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    std::vector<Route *> routes_;
};
