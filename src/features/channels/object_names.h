#pragma once

#include <QString>

// Object names of the online channels screens' controls (tests and zerbano-screens find them).
namespace features::channels::names {

inline const QString kOnlineChannels = QStringLiteral("onlineChannels");
inline const QString kPartnerRow = QStringLiteral("onlineChannels.partner.");  // + partner id
inline const QString kPartnerSwitch = QStringLiteral("onlineChannels.switch.");  // + partner id
inline const QString kWeeklySettlements = QStringLiteral("onlineChannels.settlements");
inline const QString kChannelsFooter = QStringLiteral("onlineChannels.footer");

inline const QString kChannelSettings = QStringLiteral("channelSettings");
inline const QString kTakeOrders = QStringLiteral("channelSettings.take");
inline const QString kVatMode = QStringLiteral("channelSettings.vat.");  // + 0, 1, 2
inline const QString kDeductionFooter = QStringLiteral("channelSettings.footer");

inline const QString kPartnerCharges = QStringLiteral("partnerCharges");
inline const QString kEditorChip = QStringLiteral("partnerCharges.chip.");  // + partner id
inline const QString kRateField = QStringLiteral("partnerCharges.rate");
inline const QString kAddCharge = QStringLiteral("partnerCharges.add");
inline const QString kEditCharge = QStringLiteral("partnerCharges.edit.");  // + index
inline const QString kRemoveCharge = QStringLiteral("partnerCharges.remove.");  // + index
inline const QString kEditorSave = QStringLiteral("partnerCharges.save");

inline const QString kChargeDialog = QStringLiteral("chargeDialog");
inline const QString kChargeName = QStringLiteral("chargeDialog.name");
inline const QString kChargeBasis = QStringLiteral("chargeDialog.basis");
// The basis chips in their order: 0 % of sales, 1 % of commission, 2 per order, 3 per week.
inline QString chargeBasisChip(int index) {
    return kChargeBasis + QLatin1Char('.') + QString::number(index);
}
inline const QString kChargeValue = QStringLiteral("chargeDialog.value");
inline const QString kChargeSave = QStringLiteral("chargeDialog.save");
inline const QString kChargeCancel = QStringLiteral("chargeDialog.cancel");

inline const QString kSettlement = QStringLiteral("settlement");
inline const QString kPreviousWeek = QStringLiteral("settlement.previous");
inline const QString kNextWeek = QStringLiteral("settlement.next");
inline const QString kWeekId = QStringLiteral("settlement.weekId");
inline const QString kCommissionAction = QStringLiteral("settlement.commission");
inline const QString kSettlementCard = QStringLiteral("settlement.card.");  // + partner id
inline const QString kEnterReceived = QStringLiteral("settlement.enter.");  // + partner id
// One amount of a partner's card: "orders", "gross", "commission", "charge.<n>" (breakdown
// order), "payout" (the expected payout or what is owed to the partner), "verdict" (once received).
inline QString settlementFigure(const QString &partner, const QString &figure) {
    return QStringLiteral("settlement.card.") + partner + QLatin1Char('.') + figure;
}
inline const QString kTotals = QStringLiteral("settlement.totals");
// The totals card's amounts: "expected", "received", "difference".
inline QString settlementTotal(const QString &figure) {
    return QStringLiteral("settlement.totals.") + figure;
}
inline const QString kEmptyNote = QStringLiteral("settlement.empty");

inline const QString kReceivedDialog = QStringLiteral("receivedDialog");
inline const QString kReceivedAmount = QStringLiteral("receivedDialog.amount");
inline const QString kReceivedNote = QStringLiteral("receivedDialog.note");
inline const QString kReceivedSave = QStringLiteral("receivedDialog.save");

}  // namespace features::channels::names
