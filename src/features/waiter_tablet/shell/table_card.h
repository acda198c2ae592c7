#pragma once

#include "core/widgets/pulse_clock.h"
#include "features/waiter/tables/floor_model.h"
#include "features/waiter_tablet/shell/table_card_model.h"

#include <QAbstractButton>
#include <QFrame>

#include <functional>
#include <vector>

class RegionConfig;

namespace features::waiter_tablet {

// One seat or the centre table of a card: a circle in its status colour with its icon over
// its name. A pulsing seat grows to 1.06 times its size and back, 1.5 s each way.
class SeatCircle : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { seat, table };
    SeatCircle(Kind kind, QString title, QWidget *parent = nullptr);
    void setLook(QColor colour, bool busy);
    void setPulsing(bool pulsing) { pulse_.set(pulsing); }
    bool pulsing() const { return pulse_.on(); }
    // The circle's diameter when it is drawn smaller than the widget (a finger's target); 0: the widget's.
    void setDiameter(int diameter);

    static constexpr double kPulseGrowth = 0.06;
    static constexpr int kPulseHalfPeriodMs = 1500;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind kind_;
    QString title_;
    QColor colour_;
    bool busy_ = false;
    int diameter_ = 0;
    Pulse pulse_{this};
};

// NEW ORDER (plus icon), VIEW BILL (forward arrow, outlined in the table's colour) or SERVE NOW
// (room-service icon, pulsing to 1.03 times its size and back, 0.9 s each way) at a card's foot.
class TableCardButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TableCardButton(QWidget *parent = nullptr);
    void setKind(TableButton kind, QColor edge);
    bool pulsing() const { return pulse_.on(); }
    // The button is drawn this high, centred in a widget that may be taller (a finger's target).
    void setDrawnHeight(int height);

    static constexpr double kPulseGrowth = 0.03;
    static constexpr int kPulseHalfPeriodMs = 900;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TableButton kind_ = TableButton::newOrder;
    QColor edge_;
    int drawnHeight_ = 0;
    Pulse pulse_{this};
};

// A table of the floor: status stripe and label, the seats around the table, the stats row
// and NEW ORDER, VIEW BILL or SERVE NOW. The frame and its texts are painted, not laid out
// from labels: a floor has sixty of these, and style-sheeted labels cost most of its build.
class TableCard : public QFrame {
    Q_OBJECT
    // What the card says, as its accessible name: "Table 07, FOOD READY" (the automation reads it).
    Q_PROPERTY(QString text READ accessibleName)
public:
    // `region`: the rules the open value is shown in.
    TableCard(const waiter::TableSummary &summary, bool compact, const RegionConfig &region, QWidget *parent = nullptr);
    void setSummary(const waiter::TableSummary &summary, bool compact);
    const waiter::TableSummary &summary() const { return summary_; }
    bool compact() const { return compact_; }
    // Not live: the card shows its table's last known state, with a dashed edge and a hollow dot.
    void setLive(bool live);
    bool live() const { return live_; }

    std::function<void(int64_t seat)> onSeatTap;
    std::function<void()> onTap;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void placeParts();
    QRect ringArea() const;

    const RegionConfig &region_;
    waiter::TableSummary summary_;
    bool compact_ = false;
    bool live_ = true;
    QColor colour_;
    QString title_;
    QString status_;
    QString stats_[3];
    SeatCircle *centre_;
    std::vector<SeatCircle *> seats_;
    TableCardButton *button_;
};

}  // namespace features::waiter_tablet
