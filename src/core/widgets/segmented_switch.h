#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QFrame>
#include <QStringList>

// Two or more exclusive choices side by side ("Dine in | Takeaway | Delivery").
class SegmentedSwitch : public QFrame {
    Q_OBJECT
public:
    explicit SegmentedSwitch(const QStringList &labels, QWidget *parent = nullptr);
    int currentIndex() const;
    void setCurrentIndex(int index);
    QPushButton *segment(int index) const;

signals:
    void currentChanged(int index);

private:
    QButtonGroup *group_;
};
