#pragma once

// Saving an edited kitchen order: the checked write of the new lines, the revision of a linked
// cash-on-delivery bill and the audit records of the removed lines. Runs on through the app-wide
// state container, so it completes when the sheet that started it has closed.

#include "core/state/state_fwd.h"
#include "core/utils/result.h"
#include "features/cashier/billing/edit_order_model.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace features::cashier {

struct OrderEditSave {
    WaiterOrder snapshot;  // the order as the sheet opened it
    Lines draft;
    std::optional<QString> note;
    LineDiff diff;
    QString by;      // who confirmed the removal; empty without one
    QString reason;  // the removal's reason
};

// The bill of the order that blocks the edit, when there is one that may not be revised: its number.
std::optional<QString> blockingBillNumber(const WaiterOrder &order);

// Written, or queued while the cloud was out of reach; else the failure says why the stored order
// could not be changed (kSaveFailed when the write itself failed).
inline const QString kSaveFailed = QStringLiteral("Save failed — try again");
QCoro::Task<utils::Result<>> saveOrderEdit(state::ProviderContainer &container, OrderEditSave save);

// Revises the linked bill to the draft when the rule allows it; awaited by the save.
QCoro::Task<> reviseLinkedBill(state::ProviderContainer &container, WaiterOrder order, Lines draft,
                               std::optional<double> oldTotal, QString by);

}  // namespace features::cashier
