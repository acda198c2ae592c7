/*
 * Builds the strings that identify the panel's widgets, so that the code creating a widget and the
 * code looking it up share one spelling. Fixed widgets have constants, while repeated ones have
 * functions that put an index, amount, label or id into the name. The part before the first dot
 * groups the names by area, such as "cashier", "payment" or "discount". Being inline, each
 * constant is one object for the whole program, however many sources include the header.
 */
#pragma once

// Object names of the bill panel, its payment inputs and its dialogs.

#include <QString>

namespace features::cashier::names {

inline const QString kBillPanel = QStringLiteral("cashier.billPanel");
inline const QString kHeaderChip = QStringLiteral("cashier.headerChip");
inline const QString kAddSet = QStringLiteral("cashier.addSet");
inline const QString kSetQtyMinus = QStringLiteral("cashier.setQtyMinus");
inline const QString kSetQtyPlus = QStringLiteral("cashier.setQtyPlus");
// This name is also the start of the minus and plus names above, so a lookup must compare the
// whole name and not a prefix.
inline const QString kSetQty = QStringLiteral("cashier.setQty");
inline const QString kEmptyHint = QStringLiteral("cashier.emptyHint");
inline const QString kVoiceNote = QStringLiteral("cashier.voiceNote");
inline const QString kTotals = QStringLiteral("cashier.totals");
inline const QString kPaymentScroll = QStringLiteral("cashier.paymentScroll");
inline const QString kAddDiscount = QStringLiteral("cashier.addDiscount");
inline const QString kDiscountRow = QStringLiteral("cashier.discountRow");
inline const QString kDiscountClose = QStringLiteral("cashier.discountClose");
inline const QString kPartnerHint = QStringLiteral("cashier.partnerHint");
inline const QString kPreBill = QStringLiteral("cashier.preBill");
inline const QString kSplit = QStringLiteral("cashier.split");
inline const QString kSaveOnly = QStringLiteral("cashier.saveOnly");
inline const QString kSendKot = QStringLiteral("cashier.sendKot");
// The text says "printBill" while the constant says BillButton; a search for the string has to use
// the former.
inline const QString kBillButton = QStringLiteral("cashier.printBill");
inline const QString kClear = QStringLiteral("cashier.clear");

// The "Confirm Bill" dialog.
inline const QString kConfirmBill = QStringLiteral("confirmBill");
// The parts of the dialog extend its own name with a dot, so "confirmBill." as a prefix finds the
// parts without the dialog itself.
inline const QString kConfirmTotal = QStringLiteral("confirmBill.total");
inline const QString kConfirmDiscount = QStringLiteral("confirmBill.discount");
inline const QString kConfirmPayment = QStringLiteral("confirmBill.payment");
inline const QString kConfirmType = QStringLiteral("confirmBill.type");
inline const QString kConfirmCancel = QStringLiteral("confirmBill.cancel");
// Differs from kSaveOnly by its prefix alone, which keeps the dialog's button apart from the
// panel's when both exist.
inline const QString kConfirmSaveOnly = QStringLiteral("confirmBill.saveOnly");
inline const QString kConfirmPrintAndSave = QStringLiteral("confirmBill.printAndSave");

// The index goes in as given, without a range check: setChip(0) gives "cashier.set.0".
inline QString setChip(int index) {
    return QStringLiteral("cashier.set.%1").arg(index);
}
inline QString line(int index) {
    return QStringLiteral("cashier.line.%1").arg(index);
}
inline QString lineName(int index) {
    return QStringLiteral("cashier.line.%1.name").arg(index);
}
// The line's dish (with its size) and its add-ons, as the name block shows them.
inline QString lineTitle(int index) {
    return QStringLiteral("cashier.line.%1.title").arg(index);
}
inline QString lineAddOns(int index) {
    return QStringLiteral("cashier.line.%1.addOns").arg(index);
}
inline QString lineMinus(int index) {
    return QStringLiteral("cashier.line.%1.minus").arg(index);
}
inline QString linePlus(int index) {
    return QStringLiteral("cashier.line.%1.plus").arg(index);
}
// The kind is used unchanged, case included, so two rows need different kinds to have different
// names.
inline QString totalRow(const QString &kind) {
    return QStringLiteral("cashier.total.%1").arg(kind);
}

// Payment area.
inline QString paymentChip(const QString &label) {
    // The name follows the label exactly; another wording of the label gives another name.
    return QStringLiteral("payment.chip.%1").arg(label);
}
inline const QString kCreditBar = QStringLiteral("payment.creditBar");
inline const QString kCardBrands = QStringLiteral("payment.cardBrands");
// Singular, unlike kCardBrands: the prefix "payment.cardBrand." finds the chips and leaves their
// container out.
inline QString cardBrandChip(const QString &id) {
    return QStringLiteral("payment.cardBrand.%1").arg(id);
}
inline const QString kB2bLink = QStringLiteral("payment.b2bLink");
inline const QString kB2bBar = QStringLiteral("payment.b2bBar");
inline const QString kB2bClear = QStringLiteral("payment.b2bClear");

inline const QString kSplitInput = QStringLiteral("split.input");
inline const QString kSplitCreditSwitch = QStringLiteral("split.creditSwitch");
inline const QString kSplitPaidCash = QStringLiteral("split.paidCash");
inline const QString kSplitPaidCard = QStringLiteral("split.paidCard");
inline const QString kSplitAmount = QStringLiteral("split.amount");
inline const QString kSplitAutoLabel = QStringLiteral("split.autoLabel");
// Also the start of "split.autoLabel", so only a comparison of the whole name tells the two apart.
inline const QString kSplitAuto = QStringLiteral("split.auto");

inline const QString kTipInput = QStringLiteral("tip.input");
inline const QString kTipOpen = QStringLiteral("tip.open");
inline const QString kTipField = QStringLiteral("tip.field");
inline const QString kTipClose = QStringLiteral("tip.close");
// Whole percents only: tipPercent(10) gives "tip.percent.10", and a fraction would be cut off by
// the int parameter.
inline QString tipPercent(int percent) {
    return QStringLiteral("tip.percent.%1").arg(percent);
}

inline const QString kTenderedInput = QStringLiteral("tendered.input");
inline const QString kTenderedField = QStringLiteral("tendered.field");
inline const QString kTenderedLabel = QStringLiteral("tendered.label");
inline const QString kTenderedAmount = QStringLiteral("tendered.amount");
// Named by the amount and not by position, so the name stays with the note when the buttons change
// order; quickCash(500) gives "tendered.quick.500".
inline QString quickCash(int note) {
    return QStringLiteral("tendered.quick.%1").arg(note);
}

// Discount sheet and void PIN prompt.
inline const QString kDiscountSheet = QStringLiteral("discount.sheet");
// Same pattern as tipPercent under another prefix, so 10 percent of discount and 10 percent of tip
// do not clash.
inline QString discountPercent(int percent) {
    return QStringLiteral("discount.percent.%1").arg(percent);
}
inline const QString kDiscountKindPercent = QStringLiteral("discount.kindPercent");
inline const QString kDiscountKindFlat = QStringLiteral("discount.kindFlat");
inline const QString kDiscountValue = QStringLiteral("discount.value");
inline const QString kDiscountReason = QStringLiteral("discount.reason");
inline const QString kDiscountPreview = QStringLiteral("discount.preview");
inline const QString kDiscountError = QStringLiteral("discount.error");
inline const QString kDiscountApply = QStringLiteral("discount.apply");
inline const QString kDiscountRemove = QStringLiteral("discount.remove");
inline const QString kVoidPinPrompt = QStringLiteral("voidPin.prompt");
inline const QString kVoidPinField = QStringLiteral("voidPin.field");
inline const QString kVoidPinError = QStringLiteral("voidPin.error");
inline const QString kVoidPinConfirm = QStringLiteral("voidPin.confirm");
inline const QString kVoidPinCancel = QStringLiteral("voidPin.cancel");

// Loyalty bar and its dialog.
inline const QString kLoyaltyBar = QStringLiteral("loyalty.bar");
// The bar and its dialog share the "loyalty." prefix, so a new name must differ from those of
// both.
inline const QString kLoyaltyAttach = QStringLiteral("loyalty.attach");
inline const QString kLoyaltyStatus = QStringLiteral("loyalty.status");
inline const QString kLoyaltyRedeem = QStringLiteral("loyalty.redeem");
inline const QString kLoyaltyClose = QStringLiteral("loyalty.close");
inline const QString kLoyaltyDialog = QStringLiteral("loyalty.dialog");
inline const QString kLoyaltyField = QStringLiteral("loyalty.field");
inline const QString kLoyaltyAdd = QStringLiteral("loyalty.add");
inline const QString kLoyaltyCancel = QStringLiteral("loyalty.cancel");
// Named by position, not by card: the same name can stand for another card once the list changes.
inline QString loyaltyRow(int index) {
    return QStringLiteral("loyalty.row.%1").arg(index);
}

// Overlay and payment dialogs.
inline const QString kSuccessOverlay = QStringLiteral("cashier.successOverlay");
// The UPI names sit under "cashier." and not "payment.", so a search by the payment prefix misses
// them.
inline const QString kUpiDialog = QStringLiteral("cashier.upiDialog");
inline const QString kUpiWhatsApp = QStringLiteral("cashier.upiWhatsApp");
inline const QString kUpiDone = QStringLiteral("cashier.upiDone");

}  // namespace features::cashier::names
