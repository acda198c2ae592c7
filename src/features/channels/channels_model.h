#pragma once

// What the online channels, channel settings, partner charges and settlement screens show and
// store, computed from the settings record and the rows without widgets.

#include "models/channel_charge.h"
#include "models/restaurant_settings.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class RegionConfig;

namespace features::channels {

// ---- online channels and one channel's settings ------------------------------------------

// The partners switched on: the partner ids of `enabledChannels`, in their stored order.
QStringList partnersOn(const RestaurantSettings &settings);
// `enabledChannels` after turning the partner on (appended last) or off; other entries dropped.
QStringList enabledAfter(const RestaurantSettings &settings, const QString &partner, bool on);
// "2 on: Talabat, Noon." or "No partner is on yet, so the cashier sees no channel picker."
QString partnersFooter(const RestaurantSettings &settings);
// A rate without decimals when whole ("20"), else its shortest decimal text ("12.5").
QString rateText(double rate);
// "20% commission" or "No commission set".
QString commissionSubtitle(const RestaurantSettings &settings, const QString &partner);

enum class VatMode { followShop, inclusive, exclusive };
// The partner's own VAT mode from `channelVatMode`: the first entry whose trimmed key is the
// partner decides ("1" trimmed is inclusive, any other value exclusive); entries without a
// colon or starting with one are skipped.
VatMode vatModeOf(const QStringList &channelVatMode, const QString &partner);
// What `setChannelVatMode` is given for a mode.
std::optional<bool> inclusiveOf(VatMode mode);
// The three option texts, in the order follow shop, inclusive, exclusive.
QStringList vatModeTexts(const RestaurantSettings &settings, const QString &taxName);
// "Currently deducting 20% commission and 2 other charges." or empty when there is nothing.
QString deductionFooter(const RestaurantSettings &settings, const QString &partner);

// ---- partner charges ---------------------------------------------------------------------

// The partners the settlement screen's charges sheet edits: partner ids, in the fixed order,
// switched on or owning a stored charge.
QStringList chargesSheetPartners(const RestaurantSettings &settings);
// The rate field's opening text: empty for no rate, else rateText.
QString rateFieldText(double rate);
// The rate field's text read as a rate: 0 for empty or no number.
double rateOfField(const QString &text);
// The input patterns of the fields.
inline const QString kRatePattern = QStringLiteral("^\\d{0,2}(\\.\\d{0,2})?$");
inline const QString kChargeValuePattern = QStringLiteral("^\\d{0,7}(\\.\\d{0,2})?$");
inline const QString kReceivedPattern = QStringLiteral("^\\d{0,9}(\\.\\d{0,2})?$");

bool isPercentBasis(ChargeBasis basis);
// The basis chips' labels, in the order of ChargeBasis.
QStringList chargeBasisLabels();
QString chargeBasisHelp(ChargeBasis basis);
// The charge dialog's opening value text: empty for none or 0, a fraction as its shortest
// text, a whole percentage with one decimal (5.0), a whole amount with two (30.00).
QString chargeValueText(const std::optional<ChannelCharge> &charge);
// Whether a basis change empties the typed value (between a percentage and an amount).
bool basisChangeClearsValue(ChargeBasis from, ChargeBasis to);
// The dialog's check: the message that keeps it open, or the charge it answers.
struct ChargeCheck {
    QString error;
    std::optional<ChannelCharge> charge;
};
ChargeCheck checkCharge(const QString &channel, const QString &name, const QString &valueText, ChargeBasis basis);
// A charge's line in the list, its amount in the region's money beside the other amounts:
// "3% of commission", "₹30 per order", "AED 150.00 per week".
QString chargeDescription(const ChannelCharge &charge, const RegionConfig &region);
// "None yet. Add the fees Talabat takes on top of commission — ..."
QString noChargesText(const QString &partner);

// ---- settlement screen -------------------------------------------------------------------

// The verdict line of a reconciled row with a payout of 0 or more.
enum class VerdictTone { red, green, amber };
struct SettlementVerdict {
    QString label;  // "SHORT BY", "MATCHED", "OVER BY"
    int64_t fils = 0;  // the difference without its sign
    VerdictTone tone = VerdictTone::green;
};
SettlementVerdict verdictOf(const ChannelSettlement &row);
// "Sales for this week have changed by <amount> since you reconciled it. ..." given the money text.
QString driftText(const QString &amountText);
// The note shown when a week has no rows.
struct EmptyNote {
    QString icon;
    QString title;
    QString text;
};
EmptyNote emptyWeekNote(const RestaurantSettings &settings);
// The amount field's text read as fils; none for empty or no number.
std::optional<int64_t> receivedFilsOf(const QString &text);
// The amount field's opening text: the received amount with two decimals, or empty.
QString receivedFieldText(const ChannelSettlement &row);
// The row as stored by the received-amount dialog.
ChannelSettlement reconciled(const ChannelSettlement &row, const QString &amountText, const QString &noteText,
                             const QString &by, const DateTime &at);

}  // namespace features::channels
