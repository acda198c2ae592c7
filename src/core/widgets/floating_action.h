#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QObject>

// Keeps `button` floating over the bottom-right corner of `host` (16 from its edges), above the
// host's other children, as the host resizes.
class FloatingAction : public QObject {
    Q_OBJECT
public:
    FloatingAction(QWidget *host, QWidget *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QWidget *host_;
    QWidget *button_;
};
