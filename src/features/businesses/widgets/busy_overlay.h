#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QWidget>

namespace features::businesses {

// A dimming cover over its parent with a spinner and a status text; while shown it takes every
// click and key, so nothing under it can be used.
class BusyOverlay : public QWidget {
    Q_OBJECT
public:
    BusyOverlay(const QString &objectName, QWidget *parent);
    void showStatus(const QString &status);
    void clear();
    QString status() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *status_;
};

}  // namespace features::businesses
