#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QWidget>

class QEvent;
class QResizeEvent;

namespace features::waiter_tablet {

// A tab of the waiter shell over the backdrop, with a scrolling list of cards (see cardGrid): a
// resize of the list's own width, which settles after the tab's, reaches `listResized`.
class ShellTab : public QWidget {
    Q_OBJECT
protected:
    explicit ShellTab(QWidget *parent);
    virtual void listResized(int width) = 0;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QScrollArea *scroll_ = nullptr;
};

}  // namespace features::waiter_tablet
