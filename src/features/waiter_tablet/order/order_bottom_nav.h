#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QWidget>

namespace features::waiter_tablet {

class PulseHalo;

// The order screen's bottom bar: MENU and HISTORY with the VOICE ORDER bubble between them.
// It only asks for tabs; the voice tab starts and stops recordings by itself.
class OrderBottomNav : public QWidget {
    Q_OBJECT
public:
    explicit OrderBottomNav(QWidget *parent = nullptr);
    void setState(int tab, bool recording);

signals:
    void tabRequested(int tab);

private:
    QPushButton *menu_;
    QPushButton *voice_;
    PulseHalo *bubble_;
    QLabel *voiceLabel_;
    QPushButton *history_;
    int tab_ = -1;
    int recording_ = -1;
};

}  // namespace features::waiter_tablet
