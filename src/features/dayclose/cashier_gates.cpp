/*
 * Shows one page of a stack: the cashier, a spinner, or a gate built on demand. Each refresh works
 * out the gate from the watched providers and swaps pages only when it changed. The cashier and
 * spinner pages stay in the stack throughout, while a gate is made on entry and discarded on
 * leaving.
 */
#include "features/dayclose/cashier_gates.h"

#include "core/state/provider_watcher.h"
#include "core/widgets/spinner.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/counter_pick_gate.h"
#include "features/dayclose/object_names.h"
#include "features/dayclose/shift_gate.h"
#include "features/dayclose/start_shift_gate.h"

#include <QStackedLayout>
#include <QVBoxLayout>

namespace features::dayclose {

CashierGates::CashierGates(QWidget *cashier, state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent), cashier_(cashier) {
    setObjectName(names::kCashierGates);
    stack_ = new QStackedLayout(this);
    stack_->addWidget(cashier_);
    waiting_ = new QWidget;
    auto *centre = new QVBoxLayout(waiting_);
    centre->addWidget(new Spinner(32), 0, Qt::AlignCenter);
    stack_->addWidget(waiting_);
    // Comes last because refresh switches between the pages made above.
    watcher_->rebuild();
}

void CashierGates::refresh() {
    const CashierGate gate =
        cashierGateFor(watcher_->watch(counterPickRequiredProvider), watcher_->watch(currentCashSessionProvider));
    // Keeps a standing gate, with whatever was entered in it, when a provider changes without
    // changing the gate. The initial -1 matches no gate, so the first run goes through.
    if (int(gate) == shown_) return;
    shown_ = int(gate);
    if (gate_) {
        stack_->removeWidget(gate_);
        // Deleted later, as the gate's own action may have led here and still be running.
        gate_->deleteLater();
        gate_ = nullptr;
    }
    switch (gate) {
        case CashierGate::counterPick:
            gate_ = new CounterPickGate(watcher_->container());
            break;
        case CashierGate::startShift:
            gate_ = new StartShiftGate(watcher_->container());
            break;
        case CashierGate::waiting:
            stack_->setCurrentWidget(waiting_);
            return;
        case CashierGate::cashier:
            stack_->setCurrentWidget(cashier_);
            return;
    }
    stack_->addWidget(gate_);
    stack_->setCurrentWidget(gate_);
}

}  // namespace features::dayclose
