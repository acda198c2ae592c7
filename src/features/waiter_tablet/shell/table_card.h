#pragma once

#include "features/waiter/tables/floor_model.h"

#include <QAbstractButton>
#include <QFrame>

#include <functional>
#include <vector>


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

// NEW ORDER, VIEW BILL or SERVE NOW at the foot of a card: filled, or outlined in the table's colour.
class TableCardButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TableCardButton(QWidget *parent = nullptr);
    void setLook(bool outlined, QColor edge);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool outlined_ = false;
    QColor edge_;
};

// A table of the floor: status stripe and label, the seats around the table, the stats row
// and NEW ORDER, VIEW BILL or SERVE NOW. The frame and its texts are painted, not laid out
// from labels: a floor has sixty of these, and style-sheeted labels cost most of its build.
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
    void paintEvent(QPaintEvent *event) override;

private:
    void placeParts();
    QRect ringArea() const;

    waiter::TableSummary summary_;
    bool compact_ = false;
    QColor colour_;
    QString title_;
    QString status_;
    QString stats_[3];
    SeatCircle *centre_;
    std::vector<SeatCircle *> seats_;
    TableCardButton *button_;
};

}  // namespace features::waiter_tablet
