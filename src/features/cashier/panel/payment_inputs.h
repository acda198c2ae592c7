#pragma once

// The three small inputs under the bill's totals: the split between paid now and the balance,
// the tip, and the cash calculator. Each lives while the panel shows it; the panel hands it the
// TOTAL and the cart on every redraw.

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"

#include <QFrame>

class RegionConfig;

namespace features::cashier {

struct CurrentOrder;

class SplitPaymentInput : public QFrame {
    Q_OBJECT
public:
    SplitPaymentInput(state::ProviderContainer &container, const CurrentOrder &cart, double total,
                      QWidget *parent = nullptr);
    void render(const CurrentOrder &cart, double total);
    bool creditOn() const { return creditOn_; }
    bool paidByCard() const { return paidByCard_; }

private:
    void apply();
    void toggleCredit(bool on);
    void setPaidByCard(bool byCard);
    void refreshLabels();

    state::ProviderContainer &container_;
    double total_;
    double splitCash_ = 0;
    double splitCredit_ = 0;
    bool creditOn_ = false;
    bool paidByCard_ = false;
    bool asking_ = false;
    QCheckBox *switch_;
    QLabel *switchIcon_;
    QLabel *switchText_;
    QWidget *paidRow_;
    QPushButton *paidCash_;
    QPushButton *paidCard_;
    QLabel *cashLabel_;
    AppTextField *cash_;
    QLabel *autoLabel_;
    QLabel *auto_;
};

class TipInput : public QFrame {
    Q_OBJECT
public:
    TipInput(state::ProviderContainer &container, double total, QWidget *parent = nullptr);
    void render(double tipAmount, double total);

private:
    void setTip(double amount);
    void show(bool open);

    state::ProviderContainer &container_;
    double total_;
    bool open_ = false;
    double storedTip_ = 0;
    QPushButton *closed_;
    QWidget *row_;
    AppTextField *field_;
};

class CashTenderedInput : public QFrame {
    Q_OBJECT
public:
    // `region`: its currency symbol and quick notes.
    CashTenderedInput(double due, const RegionConfig &region, QWidget *parent = nullptr);
    void render(double due);

private:
    void refresh();

    double due_;
    double tendered_ = 0;
    AppTextField *field_;
    QLabel *label_;
    QLabel *amount_;
};

}  // namespace features::cashier
