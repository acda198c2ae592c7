#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QWidget>

// A red warning row shown when this device's offset from UTC is not the shop's (+05:30 in
// India, +04:00 in the UAE); nothing at all, of no size, otherwise. It keeps no state: each
// time it is shown or refreshed it asks the region of the stored settings again.
class DeviceClockWarning : public QWidget {
    Q_OBJECT
public:
    explicit DeviceClockWarning(QWidget *parent = nullptr);

    // Looks at the device clock and the shop's region again.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QFrame *row_;
    QLabel *text_;
};
