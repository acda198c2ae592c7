#pragma once

#include "core/utils/clock.h"

#include <QWidget>

// Shows its content and closes the route that holds it once `durationMs` has passed since it was
// first shown: popped when on top, otherwise taken out of its stack so that what was pushed above
// it stays. Nothing happens when the route has gone meanwhile; the timer fires at most once.
class AutoCloseAfter : public QWidget {
    Q_OBJECT
public:
    AutoCloseAfter(int64_t durationMs, QWidget *content, QWidget *parent = nullptr);
    ~AutoCloseAfter() override;
    bool hasClosed() const { return closed_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fire();

    int64_t durationMs_;
    Clock::TimerId timer_ = 0;
    bool started_ = false;
    bool closed_ = false;
};
