#pragma once

#include "features/waiter/tables/floor_model.h"

#include <QAbstractButton>
#include <QFrame>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;

namespace features::waiter_tablet {

// One seat or the centre table of a card: a circle in its status colour.
class SeatCircle : public QAbstractButton {
    Q_OBJECT
public:
    SeatCircle(QString title, QString caption, QWidget *parent = nullptr);
    void setLook(QColor colour, bool busy);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString title_;
    QString caption_;
    QColor colour_;
    bool busy_ = false;
};

// A table of the floor: status stripe and label, the seats around the table, the stats row
// and NEW ORDER, VIEW BILL or SERVE NOW.
class TableCard : public QFrame {
    Q_OBJECT
public:
    TableCard(const waiter::TableSummary &summary, bool compact, QWidget *parent = nullptr);
    void setSummary(const waiter::TableSummary &summary, bool compact);
    const waiter::TableSummary &summary() const { return summary_; }

    std::function<void(int64_t seat)> onSeatTap;
    std::function<void()> onTap;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSeats();

    waiter::TableSummary summary_;
    bool compact_ = false;
    QLabel *title_;
    QLabel *status_;
    QLabel *select_;
    QWidget *ring_;
    SeatCircle *centre_;
    std::vector<SeatCircle *> seats_;
    QLabel *stats_[3];
    QPushButton *button_;
};

}  // namespace features::waiter_tablet
