#pragma once

#include "core/widgets/style_sheet_names.h"
#include "core/widgets/widgets_fwd.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

// A column that can be pulled down to refresh: a drag downwards (mouse or touch) or an upward
// turn of the wheel while a watched scrolling area stands at its top runs the refresh; a
// spinner shows at the top until it has ended. One refresh at a time.
class PullToRefresh : public QWidget {
    Q_OBJECT
    STYLE_SHEET_NAMES
public:
    using Refresh = std::function<QCoro::Task<>()>;

    // How far a drag must go, in logical pixels; wheel steps of 120 count 30 pixels each.
    static constexpr int kPullDistance = 64;

    explicit PullToRefresh(QWidget *content, QWidget *parent = nullptr);
    // Pulls on this area (at its top) count.
    void watch(QAbstractScrollArea *area);
    void setOnRefresh(Refresh refresh) { onRefresh_ = std::move(refresh); }
    bool isRefreshing() const { return refreshing_; }
    // Runs the refresh now, as a pull would.
    void startRefresh();

signals:
    void refreshFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool atTop(QObject *watched) const;
    void pulled(int distance);

    Spinner *spinner_;
    Refresh onRefresh_;
    std::vector<QPointer<QAbstractScrollArea>> areas_;
    int dragStartY_ = -1;
    int wheelPull_ = 0;
    bool refreshing_ = false;
};
