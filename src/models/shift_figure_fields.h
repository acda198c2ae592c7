/*
 * Pairs each money figure with its document key by handing both to a caller's `field` callback, so
 * one list can drive reading as well as writing. The record type is deduced, which lets the same
 * list bind to a const record or a mutable one.
 */
#pragma once

#include "models/record_fields.h"

// The document keys of a shift's or a day's money figures (`ShiftFigures`), listed once for both.
namespace record_fields {

// The key texts are the stored format: changing one cuts existing documents off from that figure,
// while renaming only the C++ member is harmless.
constexpr auto shiftFigureFields = [](auto &f, auto &&field) {
    field({"openingFloat"}, f.openingFloat);
    field({"cashSales"}, f.cashSales);
    field({"cardSales"}, f.cardSales);
    field({"upiSales"}, f.upiSales);
    field({"codSales"}, f.codSales);
    field({"creditSales"}, f.creditSales);
    field({"aggregatorSales"}, f.aggregatorSales, AmountsByKey{});
    field({"customSales"}, f.customSales, AmountsByKey{});
    field({"discounts"}, f.discounts);
    field({"cashRefunds"}, f.cashRefunds);
    field({"totalSales"}, f.totalSales);
    field({"vatCollected"}, f.vatCollected);
    field({"billCount", looseForm}, f.billCount);
    field({"voidCount", looseForm}, f.voidCount);
    field({"tips"}, f.tips);
    field({"cardTips"}, f.cardTips);
    field({"expectedCash"}, f.expectedCash);
    field({"countedCash"}, f.countedCash);
    field({"variance"}, f.variance);
    field({"closingFloat"}, f.closingFloat);
    field({"tillSpend"}, f.tillSpend);
    field({"tillExpenses"}, f.tillExpenses);
    field({"tillPurchases"}, f.tillPurchases);
    field({"tillCreditIn"}, f.tillCreditIn);
    field({"tillCreditOut"}, f.tillCreditOut);
};

}  // namespace record_fields
