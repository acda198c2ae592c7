/*
 * Holds the strings that identify the waiter screens' widgets, as constants for single widgets and
 * as small functions for repeated ones. Most names are a screen's own name, a dot and a part, with
 * an id, number or position added where a part repeats. Qt treats the dots as ordinary characters
 * and findChild compares the whole name, so the hierarchy is a convention of these strings and not
 * something Qt enforces. Changing a string breaks whatever looks the widget up by its text, while
 * renaming a constant affects only the code that uses it.
 */
#pragma once

// The object names tests, the automation endpoint and people drive.

#include <QString>

#include <cstdint>

namespace features::waiter_tablet::names {

// The order screen.
inline const QString kOrderTaking = QStringLiteral("orderTaking");
// The back button's name extends the screen's name above, but each string is written out in full:
// changing the screen's name does not change its parts, which must be edited one by one.
inline const QString kOrderBack = QStringLiteral("orderTaking.back");
inline const QString kOrderTitle = QStringLiteral("orderTaking.title");
inline const QString kOrderSubtitle = QStringLiteral("orderTaking.subtitle");
inline const QString kOrderSearchOpen = QStringLiteral("orderTaking.searchOpen");
inline const QString kOrderSearchField = QStringLiteral("orderTaking.searchField");
inline const QString kOrderSearchClear = QStringLiteral("orderTaking.searchClear");
inline const QString kOrderCartBar = QStringLiteral("orderTaking.cartBar");
inline const QString kOrderCartText = QStringLiteral("orderTaking.cartText");
inline const QString kOrderCartTotal = QStringLiteral("orderTaking.cartTotal");
inline const QString kOrderCartView = QStringLiteral("orderTaking.cartView");
// The tab buttons have an extra "tab" level, which keeps "orderTaking.tab.history" apart from
// "waiterShell.tab.history" and from the history page itself, "seatHistory".
inline const QString kOrderTabMenu = QStringLiteral("orderTaking.tab.menu");
inline const QString kOrderTabVoice = QStringLiteral("orderTaking.tab.voice");
inline const QString kOrderTabHistory = QStringLiteral("orderTaking.tab.history");

// The menu tab.
inline const QString kOrderMenu = QStringLiteral("orderMenu");
inline const QString kOrderMenuDining = QStringLiteral("orderMenu.dining");
inline const QString kOrderMenuParcel = QStringLiteral("orderMenu.parcel");
// Names the row that holds the chips. The chips themselves are named in OrderMenuTab::refresh() as
// "orderMenu.category." plus the category id, in the singular, so a change to this scheme has to
// be made there too.
inline const QString kOrderMenuCategories = QStringLiteral("orderMenu.categories");
inline const QString kOrderMenuEmpty = QStringLiteral("orderMenu.empty");
inline const QString kOrderMenuList = QStringLiteral("orderMenu.list");
// The five item functions are keyed by the item's id, not its position, so a name stays with its
// item when filtering or searching reorders the list. Id "12" gives "orderMenu.card.12" for the
// card and "orderMenu.add.12" for its ADD button. The id is appended unchanged, so two items
// sharing an id would share names as well.
inline QString menuCard(const QString &id) { return QStringLiteral("orderMenu.card.") + id; }
inline QString menuAdd(const QString &id) { return QStringLiteral("orderMenu.add.") + id; }
inline QString menuPlus(const QString &id) { return QStringLiteral("orderMenu.plus.") + id; }
inline QString menuMinus(const QString &id) { return QStringLiteral("orderMenu.minus.") + id; }
inline QString menuQuantity(const QString &id) { return QStringLiteral("orderMenu.quantity.") + id; }

inline const QString kVariationPicker = QStringLiteral("variationPicker");
// Keyed by position, counted from 0 in the order of the item's variations: the second size is
// "variationPicker.size.1". The same name can therefore mean different sizes for different items.
inline QString variationRow(int index) { return QStringLiteral("variationPicker.size.%1").arg(index); }

// ParcelCustomerDialog sets this name on itself and the three below on its field and buttons.
inline const QString kParcelDialog = QStringLiteral("parcelCustomer");
inline const QString kParcelName = QStringLiteral("parcelCustomer.name");
inline const QString kParcelSkip = QStringLiteral("parcelCustomer.skip");
inline const QString kParcelSave = QStringLiteral("parcelCustomer.save");

// The cart review.
inline const QString kCartReview = QStringLiteral("cartReview");
inline const QString kCartReviewTitle = QStringLiteral("cartReview.title");
inline const QString kCartReviewSubtitle = QStringLiteral("cartReview.subtitle");
// Not the same widget name as "cartReview.addVoice" below; the two need separate lookups.
inline const QString kCartReviewVoice = QStringLiteral("cartReview.voice");
inline const QString kCartReviewEmpty = QStringLiteral("cartReview.empty");
inline const QString kCartReviewTotal = QStringLiteral("cartReview.total");
inline const QString kCartReviewConfirm = QStringLiteral("cartReview.confirm");
inline const QString kCartReviewAddItems = QStringLiteral("cartReview.addItems");
inline const QString kCartReviewAddVoice = QStringLiteral("cartReview.addVoice");
inline const QString kCartReviewCancel = QStringLiteral("cartReview.cancel");
inline const QString kCartReviewClose = QStringLiteral("cartReview.close");
inline QString reviewLine(int index) { return QStringLiteral("cartReview.line.%1").arg(index); }
inline QString reviewPlus(int index) { return QStringLiteral("cartReview.line.%1.plus").arg(index); }
inline QString reviewMinus(int index) { return QStringLiteral("cartReview.line.%1.minus").arg(index); }
inline QString reviewNote(int index) { return QStringLiteral("cartReview.line.%1.note").arg(index); }

// The order-sent screen and the details sheet.
inline const QString kOrderSuccess = QStringLiteral("orderSuccess");
inline const QString kOrderSuccessTitle = QStringLiteral("orderSuccess.title");
inline const QString kOrderSuccessMark = QStringLiteral("orderSuccess.mark");
inline const QString kOrderSuccessSubtitle = QStringLiteral("orderSuccess.subtitle");
inline const QString kOrderSuccessTable = QStringLiteral("orderSuccess.table");
inline const QString kOrderSuccessEta = QStringLiteral("orderSuccess.eta");
inline const QString kOrderSuccessProgress = QStringLiteral("orderSuccess.progress");
// The order id on the sent screen and the order number in the details sheet,
// "orderDetails.number", are separate names under separate screens.
inline const QString kOrderSuccessOrderId = QStringLiteral("orderSuccess.orderId");
inline const QString kOrderSuccessDetails = QStringLiteral("orderSuccess.details");
inline const QString kOrderSuccessAddMore = QStringLiteral("orderSuccess.addMore");
inline const QString kOrderSuccessMenu = QStringLiteral("orderSuccess.menu");
inline const QString kOrderDetails = QStringLiteral("orderDetails");
inline const QString kOrderDetailsNumber = QStringLiteral("orderDetails.number");
inline const QString kOrderDetailsStatus = QStringLiteral("orderDetails.status");
inline const QString kOrderDetailsTotal = QStringLiteral("orderDetails.total");
inline const QString kOrderDetailsAddMore = QStringLiteral("orderDetails.addMore");
// Carries no screen name in front, unlike the others of this group, so "stage.0" says nothing
// about where the row is. Start the lookup from the widget that holds the rows if more than one
// set could exist.
inline QString stageRow(int index) { return QStringLiteral("stage.%1").arg(index); }

// The seat's history tab.
inline const QString kHistoryTab = QStringLiteral("seatHistory");
inline const QString kHistoryClose = QStringLiteral("seatHistory.close");
inline const QString kHistoryHeader = QStringLiteral("seatHistory.header");
inline const QString kHistoryOrders = QStringLiteral("seatHistory.orders");
inline const QString kHistoryItems = QStringLiteral("seatHistory.items");
inline const QString kHistoryTotal = QStringLiteral("seatHistory.total");
// Here and in the next line the constant says Show while the string says view. Lookups by text
// need "seatHistory.viewHistory" and "seatHistory.viewLive".
inline const QString kHistoryShowHistory = QStringLiteral("seatHistory.viewHistory");
inline const QString kHistoryShowLive = QStringLiteral("seatHistory.viewLive");
inline const QString kHistoryEmpty = QStringLiteral("seatHistory.empty");
// Separate from "seatHistory.total" above; an exact lookup tells them apart, a search for names
// merely containing "otal" does not.
inline const QString kHistoryGrandTotal = QStringLiteral("seatHistory.grandTotal");
inline const QString kHistoryAddMore = QStringLiteral("seatHistory.addMore");
inline const QString kHistoryViewBill = QStringLiteral("seatHistory.viewBill");

// The voice tab.
inline const QString kVoiceTab = QStringLiteral("voiceTab");
inline const QString kVoiceMic = QStringLiteral("voiceTab.mic");
inline const QString kVoiceStatus = QStringLiteral("voiceTab.status");
inline const QString kVoiceHint = QStringLiteral("voiceTab.hint");
inline const QString kVoiceFlash = QStringLiteral("voiceTab.flash");
inline const QString kVoiceDiscard = QStringLiteral("voiceTab.discard");
inline const QString kVoicePreview = QStringLiteral("voiceTab.preview");
inline const QString kVoiceSend = QStringLiteral("voiceTab.send");
inline const QString kVoiceError = QStringLiteral("voiceTab.error");
inline const QString kVoiceTryAgain = QStringLiteral("voiceTab.tryAgain");
inline const QString kVoiceOpenSettings = QStringLiteral("voiceTab.openSettings");

// The seat and table bills.
inline const QString kSeatBill = QStringLiteral("seatBill");
inline const QString kSeatBillPrint = QStringLiteral("seatBill.printBill");
inline const QString kSeatBillPayAtCounter = QStringLiteral("seatBill.payAtCounter");
inline const QString kSeatBillTotal = QStringLiteral("seatBill.total");
inline const QString kSeatBillNumber = QStringLiteral("seatBill.number");
// The payment names start a root of their own and are not parts of "seatBill", so a search by that
// prefix does not find them.
inline const QString kClosePayment = QStringLiteral("closePayment");
inline const QString kClosePaymentConfirm = QStringLiteral("closePayment.confirm");
inline const QString kClosePaymentCancel = QStringLiteral("closePayment.cancel");
inline const QString kTableBills = QStringLiteral("tableBills");
inline const QString kTableBillsMessage = QStringLiteral("tableBills.message");
inline const QString kTableBillsEmpty = QStringLiteral("tableBills.empty");
inline const QString kTableBillsView = QStringLiteral("tableBills.viewBill");
inline const QString kTableBillsMoveSeat = QStringLiteral("tableBills.moveSeat");
inline const QString kTableBillsMergeSeat = QStringLiteral("tableBills.mergeSeat");
inline const QString kTableBillsMergeTables = QStringLiteral("tableBills.mergeTables");
// Takes the seat's number as a 64-bit value, unlike the row functions above, which take an int
// position. Seat 3 gives "tableBills.seat.3" wherever it stands in the list.
inline QString tableBillsSeat(int64_t seat) { return QStringLiteral("tableBills.seat.%1").arg(seat); }

// The waiter shell and its tabs.
inline const QString kWaiterShell = QStringLiteral("waiterShell");
inline const QString kShellSpinner = QStringLiteral("waiterShell.spinner");
inline const QString kShellTabTables = QStringLiteral("waiterShell.tab.tables");
inline const QString kShellTabOrders = QStringLiteral("waiterShell.tab.orders");
inline const QString kShellTabHistory = QStringLiteral("waiterShell.tab.history");
inline const QString kTablesTab = QStringLiteral("tablesTab");
inline const QString kTablesEmpty = QStringLiteral("tablesTab.empty");
inline const QString kTablesGrid = QStringLiteral("tablesTab.grid");
inline const QString kZoneBanner = QStringLiteral("tablesTab.zoneBanner");
inline const QString kTablesStats = QStringLiteral("tablesTab.stats");
// Filters go by position, while the card, centre and button functions below go by table number.
// Table 7 has "tablesTab.table.7", "tablesTab.centre.7" and "tablesTab.button.7", whatever its
// place in the grid.
inline QString tablesFilter(int index) { return QStringLiteral("tablesTab.filter.%1").arg(index); }
inline QString tableCard(int64_t table) { return QStringLiteral("tablesTab.table.%1").arg(table); }
inline QString tableCentre(int64_t table) { return QStringLiteral("tablesTab.centre.%1").arg(table); }
inline QString tableButton(int64_t table) { return QStringLiteral("tablesTab.button.%1").arg(table); }
inline QString tableSeat(int64_t table, int64_t seat) {
    // The first arg() fills %1 and the second fills %2, so the order of the calls must match the
    // order of the parameters. Table 4, seat 2 gives "tablesTab.seat.4.2". The dot between the
    // numbers keeps table 1, seat 12 ("1.12") distinct from table 11, seat 2 ("11.2").
    return QStringLiteral("tablesTab.seat.%1.%2").arg(table).arg(seat);
}
// The info bar and header names below use the roots "waiterInfoBar" and "tablesHeader", for which
// no constant is defined here.
inline const QString kInfoBarName = QStringLiteral("waiterInfoBar.name");
inline const QString kInfoBarLogout = QStringLiteral("waiterInfoBar.logout");
inline const QString kHeaderBell = QStringLiteral("tablesHeader.bell");
inline const QString kHeaderZone = QStringLiteral("tablesHeader.zone");
inline const QString kHeaderProfile = QStringLiteral("tablesHeader.profile");
// Live and not live have a name each, so a check for one state has to look for the matching name.
inline const QString kHeaderLive = QStringLiteral("tablesHeader.live");
inline const QString kHeaderNotLive = QStringLiteral("tablesHeader.notLive");
inline const QString kTablesLastKnown = QStringLiteral("tablesTab.lastKnown");

}  // namespace features::waiter_tablet::names
