/*
 * Moves RestaurantSettings between three forms: the record in memory, the box record kept on the
 * device and the cloud map. Both stored forms are driven by kFields, where a member pointer tells
 * how a value is converted, Place tells which map functions touch it, and Absent and loose tell
 * how tolerant the reading is. Box writing walks kWriteOrder through boxValueOf, while box reading
 * looks up each listed index and hands it to applyBoxValue or applyBoxNull. Map reading starts
 * from the device's own settings and replaces just the shared fields. Row n of kFields must hold
 * index n, because the writer uses the index as the position in the table.
 */
#include "models/restaurant_settings.h"

#include "models/loose_map_read.h"
#include "models/map_read.h"
#include "models/map_write.h"

#include <array>
#include <cmath>
#include <string>
#include <variant>

namespace {

using RS = RestaurantSettings;
using box::Value;

// Where a field lives in the cloud.
enum class Place { Map, Device, PaperWidth, Counter, Private };

// What the box reader does when an index is missing or holds null.
enum class Absent {
    Required,     // missing or null fails the read
    Default,      // missing keeps the default; null is none for optional fields, else an error
    NullDefault,  // missing and null both keep the default
};

using Member =
    std::variant<QString RS::*, std::optional<QString> RS::*, double RS::*, std::optional<double> RS::*, int64_t RS::*,
                 bool RS::*, QStringList RS::*, std::optional<DateTime> RS::*, std::vector<KotPrinter> RS::*>;

// One row of the table. The pointer type held in member picks the branch in each std::visit below,
// so a field of a type already listed in Member gets its conversions from its row alone, given
// that its index is also added to kWriteOrder and both array sizes grow. A new type needs a new
// alternative in Member and a branch in the conversion functions.
struct Field {
    uint8_t index;
    const char *key;
    Member member;
    Place place;
    Absent absent;
    // Numbers: any number is accepted (integers truncated); text lists: elements of any
    // simple kind are turned into their text form.
    bool loose = false;
};

constexpr auto M = Place::Map;
constexpr auto D = Place::Device;
constexpr auto C = Place::Counter;
constexpr auto Req = Absent::Required;
constexpr auto Def = Absent::Default;
constexpr auto Nul = Absent::NullDefault;

// Every stored field, by box index.
const std::array<Field, 70> kFields = {{
    {0, "restaurantName", &RS::restaurantName, M, Req},
    {1, "address", &RS::address, M, Req},
    {2, "phone", &RS::phone, M, Req},
    {3, "gstin", &RS::gstin, M, Req},
    {4, "gstPercentage", &RS::gstPercentage, M, Req},
    {5, "numberOfTables", &RS::numberOfTables, M, Req},
    {6, "billPrefix", &RS::billPrefix, M, Req},
    {7, "billFooter", &RS::billFooter, M, Req},
    {8, "printerName", &RS::printerName, D, Def},
    {9, "printerAddress", &RS::printerAddress, D, Def},
    {10, "paperWidth", &RS::paperWidth, Place::PaperWidth, Req},
    {11, "lastBillNumber", &RS::lastBillNumber, C, Req},
    {12, "seatsPerTable", &RS::seatsPerTable, M, Def},
    {13, "voidPinHash", &RS::voidPinHash, Place::Private, Def},
    {14, "splitKotByStation", &RS::splitKotByStation, M, Def},
    {15, "kotPrinters", &RS::kotPrinters, D, Nul},
    {16, "autoPrintKot", &RS::autoPrintKot, M, Def},
    {17, "printerType", &RS::printerType, D, Def},
    {18, "compatPrintMode", &RS::compatPrintMode, D, Def},
    {19, "printerWriteCharUuid", &RS::printerWriteCharUuid, D, Def},
    {20, "quickBill", &RS::quickBill, M, Def},
    {21, "kitchenDisplayEnabled", &RS::kitchenDisplayEnabled, M, Def},
    {22, "customExpenseCategories", &RS::customExpenseCategories, M, Nul},
    {23, "upiId", &RS::upiId, M, Def},
    {24, "maxDiscountPercent", &RS::maxDiscountPercent, M, Def, true},
    {25, "logoUrl", &RS::logoUrl, M, Def},
    {26, "country", &RS::country, M, Def},
    {27, "restaurantLat", &RS::restaurantLat, M, Def, true},
    {28, "restaurantLng", &RS::restaurantLng, M, Def, true},
    {29, "deliveryBaseCharge", &RS::deliveryBaseCharge, M, Def, true},
    {30, "deliveryPerKm", &RS::deliveryPerKm, M, Def, true},
    {31, "deliveryFreeRadiusKm", &RS::deliveryFreeRadiusKm, M, Def, true},
    {32, "deliveryFlatCharge", &RS::deliveryFlatCharge, M, Def, true},
    {33, "kitchenDisplayEnabledAt", &RS::kitchenDisplayEnabledAt, M, Def},
    {34, "vatInclusive", &RS::vatInclusive, M, Def},
    {35, "lastBillNumberWin", &RS::lastBillNumberWin, C, Def},
    {36, "restaurantNameAr", &RS::restaurantNameAr, M, Def},
    {37, "fastAddCashier", &RS::fastAddCashier, M, Def},
    {38, "businessHours", &RS::businessHours, M, Nul},
    {39, "onlineOrderingEnabled", &RS::onlineOrderingEnabled, M, Def},
    {40, "deliveryOtpRequired", &RS::deliveryOtpRequired, M, Def},
    {41, "enabledChannels", &RS::enabledChannels, M, Nul},
    {42, "channelCommission", &RS::channelCommission, M, Nul},
    {43, "channelCharges", &RS::channelCharges, M, Nul, true},
    {44, "loyaltyStampsNeeded", &RS::loyaltyStampsNeeded, M, Def},
    {45, "loyaltyEarnItemIds", &RS::loyaltyEarnItemIds, M, Nul, true},
    {46, "loyaltyRewardItemId", &RS::loyaltyRewardItemId, M, Def},
    {47, "loyaltyHeadStart", &RS::loyaltyHeadStart, M, Def},
    {48, "loyaltyExpiryDays", &RS::loyaltyExpiryDays, M, Def},
    {49, "loyaltyReceiptQr", &RS::loyaltyReceiptQr, M, Def},
    {50, "loyaltyScheme", &RS::loyaltyScheme, M, Nul},
    {51, "loyaltyMoneyPerPoint", &RS::loyaltyMoneyPerPoint, M, Nul, true},
    {52, "loyaltyPointsNeeded", &RS::loyaltyPointsNeeded, M, Def},
    {53, "loyaltyRewardValue", &RS::loyaltyRewardValue, M, Nul, true},
    {54, "loyaltyResetAt", &RS::loyaltyResetAt, M, Def},
    {55, "kotBeep", &RS::kotBeep, D, Def},
    {56, "kotAutoPrintHere", &RS::kotAutoPrintHere, D, Def},
    {57, "parcelPreBill", &RS::parcelPreBill, M, Def},
    {58, "kotPrinterDeviceId", &RS::kotPrinterDeviceId, M, Def},
    {59, "deliveryUseGps", &RS::deliveryUseGps, M, Def},
    {60, "ownerWhatsapp", &RS::ownerWhatsapp, M, Def},
    {61, "waShiftCloseReport", &RS::waShiftCloseReport, M, Def},
    {62, "waDayCloseReport", &RS::waDayCloseReport, M, Def},
    {63, "channelVatMode", &RS::channelVatMode, M, Nul, true},
    {64, "customInventoryCategories", &RS::customInventoryCategories, M, Nul},
    {65, "customPaymentMethods", &RS::customPaymentMethods, M, Nul},
    {66, "waTillAutoOpen", &RS::waTillAutoOpen, M, Def},
    {67, "billingCounters", &RS::billingCounters, C, Nul, true},
    {68, "lastBillNumberCounter", &RS::lastBillNumberCounter, C, Nul, true},
    {69, "lastBillNumberCounterId", &RS::lastBillNumberCounterId, C, Nul},
}};

// The adapter's order of writing: the fields added later sit between 18 and 19.
constexpr std::array<uint8_t, 70> kWriteOrder = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                                                 18, 55, 56, 57, 58, 59, 60, 61, 62, 66, 63, 64, 65, 19, 20, 21, 22, 23,
                                                 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41,
                                                 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 67, 68, 69};

// Joins several lambdas into one callable, so that std::visit picks the branch by the type of the
// member pointer. No deduction guide is written because C++20 deduces Ts from the braced lambdas.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

// Being noreturn, it can end a function that returns a value, as boxNumber and boxInteger do,
// without a dummy return after it.
[[noreturn]] void fail(uint8_t index, const char *expected) {
    throw box::ReadError("RestaurantSettings field " + std::to_string(index) + ": expected " + expected);
}

// Lists may arrive as a typed list or as a general List of values, so callers ask this first and
// sort out the element kind afterwards.
bool isListKind(Value::Kind k) {
    switch (k) {
        case Value::Kind::IntegerList:
        case Value::Kind::RealList:
        case Value::Kind::FlagList:
        case Value::Kind::TextList:
        case Value::Kind::List:
            return true;
        default:
            return false;
    }
}

// The text form of a simple box value (a stored number becomes its decimal text).
QString boxTextForm(const Value &v, uint8_t index) {
    // Works on one element at a time: the integer 5 gives "5" and the flag true gives "true".
    // Anything that is not one of these four kinds, such as a null, a nested list or a record,
    // fails the read under the index of the field that holds it.
    switch (v.kind()) {
        case Value::Kind::Text:
            return v.toText();
        case Value::Kind::Integer:
            return QString::number(v.toInteger());
        case Value::Kind::Real:
            return numberText(v.toReal());
        case Value::Kind::Flag:
            return v.toFlag() ? QStringLiteral("true") : QStringLiteral("false");
        default:
            fail(index, "a list of simple values");
    }
}

// Reads a text list from whichever list kind was stored. A strict field takes texts only, yet
// accepts an empty list of another kind, since it has no element of the wrong kind. A loose field
// converts the elements: the integers 5 and 12 become "5" and "12", where a strict field would
// fail.
QStringList boxTextList(const Value &v, uint8_t index, bool loose) {
    if (!isListKind(v.kind())) fail(index, "a list");
    QStringList out;
    switch (v.kind()) {
        case Value::Kind::TextList:
            return v.toTextList();
        case Value::Kind::List:
            for (const Value &e : v.toList()) {
                // In a strict field the first element that is not a text fails the whole list, so
                // a mixed list is never shortened without notice.
                if (!loose && e.kind() != Value::Kind::Text) fail(index, "a list of texts");
                out << boxTextForm(e, index);
            }
            return out;
        case Value::Kind::IntegerList:
            if (!loose && !v.toIntegerList().empty()) fail(index, "a list of texts");
            for (int64_t e : v.toIntegerList()) out << QString::number(e);
            return out;
        case Value::Kind::RealList:
            if (!loose && !v.toRealList().empty()) fail(index, "a list of texts");
            for (double e : v.toRealList()) out << numberText(e);
            return out;
        // Only FlagList can get here, as the other list kinds have their own case and isListKind
        // has turned away the rest. A kind added to isListKind needs a case of its own above this
        // one.
        default:
            if (!loose && !v.toFlagList().empty()) fail(index, "a list of texts");
            for (bool e : v.toFlagList()) out << (e ? QStringLiteral("true") : QStringLiteral("false"));
            return out;
    }
}

// One element that cannot be read as a printer fails the whole read; elements are not skipped.
std::vector<KotPrinter> boxPrinters(const Value &v, uint8_t index) {
    if (!isListKind(v.kind())) fail(index, "a list of KotPrinter records");
    std::vector<KotPrinter> out;
    // The loose text conversion serves here just as a test for emptiness. It works for the typed
    // lists that reach this branch, because numbers, flags and texts all have a text form.
    if (v.kind() != Value::Kind::List) {
        // An empty list may come back under any list kind.
        if (boxTextList(v, index, true).isEmpty()) return out;
        fail(index, "a list of KotPrinter records");
    }
    for (const Value &e : v.toList()) {
        const box::RecordBody &b = e.toRecord("RestaurantSettings.kotPrinters");
        // Checked before the adapter runs, because field numbers alone do not tell record types
        // apart: another record could also hold values under 0 to 3.
        if (b.typeId != KotPrinterAdapter::typeId) fail(index, "KotPrinter records");
        out.push_back(KotPrinterAdapter::read(b));
    }
    return out;
}

// Hands back the same reference it was given, so the caller can chain the conversion onto the
// check. The message has wording for the three kinds the callers ask for: Text, Flag and DateTime.
const Value &expect(const Value &v, Value::Kind kind, uint8_t index) {
    if (v.kind() != kind)
        fail(index, kind == Value::Kind::Text ? "a text" : kind == Value::Kind::Flag ? "a flag" : "a date-time");
    return v;
}

// A stored integer 5 is read as 5.0 for a loose field and fails for a strict one. The error text
// follows the same split, naming what the field would have taken.
double boxNumber(const Value &v, const Field &f) {
    if (v.kind() == Value::Kind::Real) return v.toReal();
    if (f.loose && v.kind() == Value::Kind::Integer) return static_cast<double>(v.toInteger());
    fail(f.index, f.loose ? "a number" : "a real");
}

// A strict field takes a stored integer only. A loose one also takes a real and cuts it toward
// zero, so 7.9 gives 7 and -7.9 gives -7.
int64_t boxInteger(const Value &v, const Field &f) {
    if (v.kind() == Value::Kind::Integer) return v.toInteger();
    if (f.loose && v.kind() == Value::Kind::Real) {
        const double whole = std::trunc(v.toReal());
        // Converting a double outside the int64_t range is undefined behaviour, so the range is
        // checked before the cast. The limit 9.2e18 lies a little below 2^63, about 9.223e18, and
        // isfinite turns away NaN and the infinities.
        if (std::isfinite(whole) && std::fabs(whole) < 9.2e18) return static_cast<int64_t>(whole);
        fail(f.index, "a number within the range of a count");
    }
    fail(f.index, f.loose ? "a number" : "an integer");
}

// Applies one stored value (never missing or null) to the record.
void applyBoxValue(RS &s, const Field &f, const Value &v) {
    const uint8_t i = f.index;
    // The member type decides both which stored kind is accepted and how it is converted. Optional
    // members take a plain value here and so become set; their empty state comes from
    // applyBoxNull.
    std::visit(Overloaded{
                   [&](QString RS::*m) { s.*m = expect(v, Value::Kind::Text, i).toText(); },
                   [&](std::optional<QString> RS::*m) { s.*m = expect(v, Value::Kind::Text, i).toText(); },
                   [&](double RS::*m) { s.*m = boxNumber(v, f); },
                   [&](std::optional<double> RS::*m) { s.*m = boxNumber(v, f); },
                   [&](int64_t RS::*m) { s.*m = boxInteger(v, f); },
                   [&](bool RS::*m) { s.*m = expect(v, Value::Kind::Flag, i).toFlag(); },
                   [&](QStringList RS::*m) { s.*m = boxTextList(v, i, f.loose); },
                   [&](std::optional<DateTime> RS::*m) { s.*m = expect(v, Value::Kind::DateTime, i).toDateTime(); },
                   [&](std::vector<KotPrinter> RS::*m) { s.*m = boxPrinters(v, i); },
               },
               f.member);
}

// A null stored under an index: optional fields become none, NullDefault keeps the default.
void applyBoxNull(RS &s, const Field &f) {
    // Leaving the member alone is enough to keep the default, because read starts from a newly
    // made record.
    if (f.absent == Absent::NullDefault) return;
    if (f.absent == Absent::Default) {
        // get_if gives a pointer to the stored member pointer, so `s.**m` first follows that
        // pointer and then applies the member pointer to the record. The void cast allows the
        // reset and the return in one statement.
        if (auto m = std::get_if<std::optional<QString> RS::*>(&f.member)) return void((s.**m).reset());
        if (auto m = std::get_if<std::optional<double> RS::*>(&f.member)) return void((s.**m).reset());
        if (auto m = std::get_if<std::optional<DateTime> RS::*>(&f.member)) return void((s.**m).reset());
    }
    // Reached by Default fields that are not optional, such as a plain text or number, which have
    // no way to hold "none". Required fields have already failed in read.
    fail(f.index, "a value, found null");
}

// Counterpart of applyBoxValue. Each branch returns a Value, as std::visit needs one common return
// type, and an unset optional gives an empty Value, which read tells apart through isAbsent.
Value boxValueOf(const RS &s, const Field &f) {
    return std::visit(
        Overloaded{
            [&](QString RS::*m) { return Value(s.*m); },
            [&](std::optional<QString> RS::*m) { return (s.*m) ? Value(*(s.*m)) : Value(); },
            [&](double RS::*m) { return Value(s.*m); },
            [&](std::optional<double> RS::*m) { return (s.*m) ? Value(*(s.*m)) : Value(); },
            [&](int64_t RS::*m) { return Value(s.*m); },
            [&](bool RS::*m) { return Value(s.*m); },
            [&](QStringList RS::*m) { return Value(s.*m); },
            [&](std::optional<DateTime> RS::*m) { return (s.*m) ? Value(*(s.*m)) : Value(); },
            [&](std::vector<KotPrinter> RS::*m) {
                box::ValueList list;
                // Each printer is written as a record of its own and held through a shared pointer
                // to a constant body, the form that boxPrinters unpacks with toRecord.
                for (const KotPrinter &p : s.*m)
                    list.emplace_back(std::make_shared<const box::RecordBody>(KotPrinterAdapter::write(p)));
                return Value(std::move(list));
            },
        },
        f.member);
}

// Gives the cloud form of one field. The printer list belongs to the device and toMap passes over
// it, so its null branch is there because std::visit must cover every alternative of Member.
QVariant mapValueOf(const RS &s, const Field &f) {
    return std::visit(Overloaded{
                          [&](QString RS::*m) { return QVariant(s.*m); },
                          [&](std::optional<QString> RS::*m) { return mapval::orNull(s.*m); },
                          [&](double RS::*m) { return QVariant(s.*m); },
                          [&](std::optional<double> RS::*m) { return mapval::orNull(s.*m); },
                          [&](int64_t RS::*m) { return mapval::whole(s.*m); },
                          [&](bool RS::*m) { return QVariant(s.*m); },
                          [&](QStringList RS::*m) { return QVariant(mapval::texts(s.*m)); },
                          [&](std::optional<DateTime> RS::*m) { return mapval::orNull(s.*m); },
                          [&](std::vector<KotPrinter> RS::*) { return mapval::null(); },
                      },
                      f.member);
}

// Expects the member to hold its default already, which fromMap sees to just before the call. The
// loose flag matters here for text lists only; numbers go through the same readers either way.
void applyMapValue(RS &s, const Field &f, const MapReader &r) {
    const QString key = QString::fromLatin1(f.key);
    // An optional is cleared even if a new record would give it a value, so a setting that toMap
    // wrote as null does not come back as its default.
    if (!r.has(key)) {
        // Optional fields written as null come back as none; the rest keep their defaults.
        std::visit(Overloaded{
                       [&](std::optional<QString> RS::*m) { (s.*m).reset(); },
                       [&](std::optional<double> RS::*m) { (s.*m).reset(); },
                       [&](std::optional<DateTime> RS::*m) { (s.*m).reset(); },
                       [](auto) {},
                   },
                   f.member);
        return;
    }
    std::visit(Overloaded{
                   [&](QString RS::*m) { s.*m = r.text(key); },
                   [&](std::optional<QString> RS::*m) { s.*m = r.optionalText(key); },
                   [&](double RS::*m) { s.*m = r.amount(key); },
                   [&](std::optional<double> RS::*m) { s.*m = r.optionalAmount(key); },
                   [&](int64_t RS::*m) { s.*m = r.integer(key); },
                   [&](bool RS::*m) { s.*m = r.flag(key); },
                   [&](QStringList RS::*m) {
                       // A loose list turns every element into text, so an id stored as a number
                       // still ends up in the list. A strict list is left to the reader's own text
                       // list rules.
                       if (!f.loose) return void(s.*m = r.textList(key));
                       QStringList out;
                       for (const QVariant &e : r.list(key)) out << textForm(e);
                       s.*m = out;
                   },
                   [&](std::optional<DateTime> RS::*m) {
                       // A text that is no date reads as never switched on.
                       const auto text = r.optionalText(key);
                       s.*m = text ? DateTime::tryParse(*text) : std::nullopt;
                   },
                   [&](std::vector<KotPrinter> RS::*) {},
               },
               f.member);
}

}  // namespace

// The field numbers 0 to 3 are the stored format and must agree with those in read. The 4 passed
// to the writer is the number of fields put, and finish consumes the writer, hence the move.
box::RecordBody KotPrinterAdapter::write(const KotPrinter &p) {
    box::RecordWriter w(typeId, 4);
    w.put(0, p.counter).put(1, p.name).put(2, p.address).put(3, p.type);
    return std::move(w).finish();
}

// Counter, name and address must be present, while the type may be missing and then reads as
// "bluetooth".
KotPrinter KotPrinterAdapter::read(const box::RecordBody &body) {
    box::RecordReader r(body, name);
    // Checked up front so that a missing field fails with its number in the message.
    for (uint8_t required : {0, 1, 2})
        if (!r.has(required)) throw box::ReadError("KotPrinter field " + std::to_string(required) + " missing");
    // The values are passed by position, so their order has to follow that of KotPrinter's
    // members.
    return KotPrinter{r.text(0), r.text(1), r.text(2), r.text(3, QStringLiteral("bluetooth"))};
}

box::RecordBody RestaurantSettingsAdapter::write(const RestaurantSettings &s) {
    box::RecordWriter w(typeId, kFields.size());
    // The index serves as both the stored field number and the position in kFields. An index left
    // out of kWriteOrder would not be written, and if its field is Required the record could not
    // be read back.
    for (uint8_t index : kWriteOrder) w.put(index, boxValueOf(s, kFields[index]));
    return std::move(w).finish();
}

RestaurantSettings RestaurantSettingsAdapter::read(const box::RecordBody &body) {
    // A later pair of the same index replaces an earlier one; a stored null is told apart
    // from a missing index, since several fields refuse null.
    std::array<const Value *, 256> stored{};
    // The pair is bound by reference because the table keeps addresses into body.fields; with
    // copies they would dangle after each round. An index that has no row in kFields is noted here
    // but never looked up, so it has no effect on the result.
    for (const auto &[index, value] : body.fields) stored[index] = &value;

    RestaurantSettings s;
    // Goes by the table and not by the stored pairs, so that fields missing from the body are
    // noticed too.
    for (const Field &f : kFields) {
        const Value *v = stored[f.index];
        // Both a missing index and a stored null end here. Required fails for either; for the
        // others a missing index keeps the default of the new record, while a null goes to
        // applyBoxNull, which may clear the member, keep its default or fail.
        if (!v || v->isAbsent()) {
            if (f.absent == Absent::Required) fail(f.index, "a value, found nothing");
            if (v) applyBoxNull(s, f);
            continue;
        }
        applyBoxValue(s, f, *v);
    }
    return s;
}

// Returns a changed copy and leaves this object as it was. Fields without a set line below, such
// as numberOfTables and lastBillNumber, carry over unchanged, so a new field that should be
// changeable needs a line here as well as its row in kFields.
RestaurantSettings RestaurantSettings::copyWith(const Changes &c) const {
    RestaurantSettings n = *this;
    // The copy starts with an empty boxLink in place of the one copied from this object; fromMap
    // does the same.
    n.boxLink = {};
    // An unset change means "leave as it is", so a caller fills in just the fields it wants to
    // replace.
    auto set = [](auto &field, const auto &change) {
        if (change) field = *change;
    };
    set(n.restaurantName, c.restaurantName);
    set(n.address, c.address);
    set(n.phone, c.phone);
    set(n.gstin, c.gstin);
    set(n.gstPercentage, c.gstPercentage);
    set(n.billPrefix, c.billPrefix);
    set(n.billFooter, c.billFooter);
    set(n.printerName, c.printerName);
    set(n.printerAddress, c.printerAddress);
    set(n.paperWidth, c.paperWidth);
    set(n.voidPinHash, c.voidPinHash);
    set(n.splitKotByStation, c.splitKotByStation);
    set(n.autoPrintKot, c.autoPrintKot);
    set(n.compatPrintMode, c.compatPrintMode);
    set(n.quickBill, c.quickBill);
    set(n.kitchenDisplayEnabled, c.kitchenDisplayEnabled);
    set(n.customExpenseCategories, c.customExpenseCategories);
    set(n.upiId, c.upiId);
    set(n.maxDiscountPercent, c.maxDiscountPercent);
    set(n.logoUrl, c.logoUrl);
    set(n.country, c.country);
    set(n.restaurantLat, c.restaurantLat);
    set(n.restaurantLng, c.restaurantLng);
    set(n.deliveryBaseCharge, c.deliveryBaseCharge);
    set(n.deliveryPerKm, c.deliveryPerKm);
    set(n.deliveryFreeRadiusKm, c.deliveryFreeRadiusKm);
    set(n.deliveryFlatCharge, c.deliveryFlatCharge);
    set(n.kitchenDisplayEnabledAt, c.kitchenDisplayEnabledAt);
    set(n.vatInclusive, c.vatInclusive);
    set(n.restaurantNameAr, c.restaurantNameAr);
    set(n.fastAddCashier, c.fastAddCashier);
    set(n.businessHours, c.businessHours);
    set(n.onlineOrderingEnabled, c.onlineOrderingEnabled);
    set(n.deliveryOtpRequired, c.deliveryOtpRequired);
    set(n.enabledChannels, c.enabledChannels);
    set(n.channelCommission, c.channelCommission);
    set(n.channelCharges, c.channelCharges);
    set(n.loyaltyStampsNeeded, c.loyaltyStampsNeeded);
    set(n.loyaltyEarnItemIds, c.loyaltyEarnItemIds);
    set(n.loyaltyRewardItemId, c.loyaltyRewardItemId);
    set(n.loyaltyHeadStart, c.loyaltyHeadStart);
    set(n.loyaltyExpiryDays, c.loyaltyExpiryDays);
    set(n.loyaltyReceiptQr, c.loyaltyReceiptQr);
    set(n.loyaltyScheme, c.loyaltyScheme);
    set(n.loyaltyMoneyPerPoint, c.loyaltyMoneyPerPoint);
    set(n.loyaltyPointsNeeded, c.loyaltyPointsNeeded);
    set(n.loyaltyRewardValue, c.loyaltyRewardValue);
    set(n.loyaltyResetAt, c.loyaltyResetAt);
    set(n.kotBeep, c.kotBeep);
    set(n.kotAutoPrintHere, c.kotAutoPrintHere);
    set(n.parcelPreBill, c.parcelPreBill);
    set(n.kotPrinterDeviceId, c.kotPrinterDeviceId);
    set(n.deliveryUseGps, c.deliveryUseGps);
    set(n.ownerWhatsapp, c.ownerWhatsapp);
    set(n.waShiftCloseReport, c.waShiftCloseReport);
    set(n.waDayCloseReport, c.waDayCloseReport);
    set(n.channelVatMode, c.channelVatMode);
    set(n.customInventoryCategories, c.customInventoryCategories);
    set(n.customPaymentMethods, c.customPaymentMethods);
    set(n.waTillAutoOpen, c.waTillAutoOpen);
    return n;
}

// Lists the keys that toMap fills from the table, in table order. The list is built on the first
// call and lives until the program ends, so the reference stays valid. It leaves out voidPinHash,
// which toMap adds separately, and it holds paperWidth, which fromMap does not read.
const QStringList &RestaurantSettings::mapKeys() {
    static const QStringList keys = [] {
        QStringList out;
        for (const Field &f : kFields)
            if (f.place == Place::Map || f.place == Place::PaperWidth) out << QString::fromLatin1(f.key);
        return out;
    }();
    return keys;
}

// Overwrites the printer and other device settings, paperWidth included, with those of the given
// record. Shared settings, bill counters and the PIN hash of this object stay as they are.
void RestaurantSettings::copyDeviceFields(const RestaurantSettings &device) {
    for (const Field &f : kFields)
        if (f.place == Place::Device || f.place == Place::PaperWidth)
            std::visit([&](auto m) { this->*m = device.*m; }, f.member);
}

// Writes the shared fields and paperWidth. Other device fields and the bill counters are left out,
// so their values do not enter the map.
QVariantMap RestaurantSettings::toMap(const QVariant &deleteMarker) const {
    QVariantMap map;
    for (const Field &f : kFields)
        if (f.place == Place::Map || f.place == Place::PaperWidth)
            map.insert(QString::fromLatin1(f.key), mapValueOf(*this, f));
    // The field is Private, so the loop has passed it over. The key carries the caller's marker
    // whether or not a hash is set, and the hash itself does not go into the map.
    map.insert(QStringLiteral("voidPinHash"), deleteMarker);
    return map;
}

// Builds the settings from three sources: shared fields from the map, the PIN hash from its own
// argument and the rest from device.
RestaurantSettings RestaurantSettings::fromMap(const QVariantMap &map, const RestaurantSettings &device,
                                               const std::optional<QString> &voidPinHash) {
    const MapReader r(map, QStringLiteral("restaurant settings"));
    // Starting from the device's record keeps its printers, paper width and bill counters. If the
    // map says 58 for paperWidth and the device has 80, the result has 80, although toMap does
    // write that key.
    RestaurantSettings s = device;
    s.boxLink = {};
    // Shared keys start from their defaults, then take what the cloud holds.
    const RestaurantSettings fresh;
    for (const Field &f : kFields) {
        if (f.place != Place::Map) continue;
        // Resets the member first, so a key missing from the map gives the default and not the
        // value the device held before. Without this step a setting removed from the cloud would
        // live on here.
        std::visit([&](auto m) { s.*m = fresh.*m; }, f.member);
        applyMapValue(s, f, r);
    }
    // Replaces the device's hash even when the argument is empty, so passing none clears it.
    s.voidPinHash = voidPinHash;
    return s;
}
