/*
 * Gives the pending bills, settle and split bill sheets fixed names by which their widgets can be
 * found. A part's name starts with its sheet's name and a dot, so equal parts of two sheets stay
 * apart, as pendingBills.bill and splitBill.bill do.
 */
#pragma once

// The object names of the cashier's sheets that tests and people drive.
namespace features::cashier::names {

inline constexpr const char *kPendingBills = "pendingBills";
inline constexpr const char *kPendingTotal = "pendingBills.total";
inline constexpr const char *kPendingEmpty = "pendingBills.empty";
inline constexpr const char *kPendingParcel = "pendingBills.parcel";
inline constexpr const char *kPendingBill = "pendingBills.bill";
inline constexpr const char *kPendingReprint = "pendingBills.reprint";
inline constexpr const char *kPendingVoid = "pendingBills.void";
inline constexpr const char *kPendingSettle = "pendingBills.settle";

inline constexpr const char *kSettleSheet = "settleSheet";
// Does not begin with the chip prefix below, which ends in a dot where this name has an s, so a
// search by that prefix finds chips and not their container.
inline constexpr const char *kSettleMethods = "settleSheet.methods";
// A method's chip: this prefix and the method ("Cash", "Card", ...).
inline constexpr const char *kSettleMethod = "settleSheet.method.";
inline constexpr const char *kSettleCash = "settleSheet.cashPart";
inline constexpr const char *kSettleCardGets = "settleSheet.cardGets";
inline constexpr const char *kSettleMarkPaid = "settleSheet.markPaid";

inline constexpr const char *kSplitBill = "splitBill";
inline constexpr const char *kSplitMode = "splitBill.mode";
inline constexpr const char *kSplitPeople = "splitBill.people";
inline constexpr const char *kSplitGroups = "splitBill.groups";
inline constexpr const char *kSplitShare = "splitBill.share";
inline constexpr const char *kSplitUnit = "splitBill.unit";
inline constexpr const char *kSplitGroupChip = "splitBill.groupChip";
inline constexpr const char *kSplitBillButton = "splitBill.bill";

}  // namespace features::cashier::names
