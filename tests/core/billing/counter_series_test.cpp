/*
 * Checks the rules that tie a billing counter to its series of bill numbers. A counter id is
 * normalised and turned into a series, which supplies the marker in the number and the settings
 * field holding the last number used; the reverse direction reads the marker back out of a stored
 * number. Most tests are plain calls on local values, including the restamping of a settled bill.
 * The final test needs a running till, because the active series depends on the counter stored on
 * the device.
 */
#include "core/billing/counter_series.h"
#include "core/billing/series_labels.h"
#include "core/billing/settle_restamp.h"

#include "billing_world.h"

using testing_support::runTask;

namespace {

// Spaces are trimmed before the check, so " 9 " is accepted while " 12 " still falls back to 1.
TEST(CounterSeriesTest, CounterIdsOutsideOneToNineMeanCounterOne) {
    const std::pair<const char *, const char *> cases[] = {{"3", "3"}, {" 9 ", "9"},  {"1", "1"},
                                                           {"", "1"},  {"0", "1"},    {"10", "1"},
                                                           {"A", "1"}, {" 12 ", "1"}, {"-2", "1"}};
    for (const auto &[id, expected] : cases) EXPECT_EQ(CounterSeries::normaliseCounterId(id), expected) << id;
}

// With counters off even id 3 yields the primary series, so the caller's flag outranks the id.
TEST(CounterSeriesTest, SeriesOfACounter) {
    struct Case {
        const char *id;
        bool enabled;
        CounterSeries expected;
    } cases[] = {
        {"3", true, {"3", "C3", "lastBillNumberC3", false}}, {" 9", true, {"9", "C9", "lastBillNumberC9", false}},
        {"1", true, {"1", "W", "lastBillNumberWin", true}},  {"0", true, {"1", "W", "lastBillNumberWin", true}},
        {"3", false, {"1", "W", "lastBillNumberWin", true}},
    };
    for (const Case &c : cases) EXPECT_EQ(CounterSeries::forCounter(c.id, c.enabled), c.expected) << c.id;
}

// The primary number has a field of its own, while other counters share one pair. Counter 3 reads
// 0 here because the pair's 7 belongs to counter 2.
TEST(CounterSeriesTest, LastNumberBelongsToItsSeries) {
    RestaurantSettings s;
    s.lastBillNumberWin = 41;
    s.lastBillNumberCounter = 7;
    s.lastBillNumberCounterId = "2";
    EXPECT_EQ(CounterSeries::forCounter("1", true).readCounter(s), 41);
    EXPECT_EQ(CounterSeries::forCounter("2", true).readCounter(s), 7);
    EXPECT_EQ(CounterSeries::forCounter("3", true).readCounter(s), 0);

    // A device keeps one non-primary pair: writing counter 3 replaces counter 2's.
    CounterSeries::forCounter("3", true).writeCounter(s, 12);
    EXPECT_EQ(s.lastBillNumberCounter, 12);
    EXPECT_EQ(s.lastBillNumberCounterId, "3");
    EXPECT_EQ(s.lastBillNumberWin, 41);
    // Writing the primary series leaves the shared pair untouched, so a till can return to either
    // series.
    CounterSeries::forCounter("1", true).writeCounter(s, 42);
    EXPECT_EQ(s.lastBillNumberWin, 42);
    EXPECT_EQ(s.lastBillNumberCounter, 12);
    EXPECT_EQ(CounterSeries::forCounter("3", true).prefixFor("ZRB"), "ZRBC3");
}

// An empty marker means a number with no series letter, and "?" one that cannot be read. After C
// comes exactly one counter digit from 1 to 9 and then the number: ZRBC20005 is C2 with 0005,
// whereas ZRBC2 has no number left. Outer spaces are trimmed, inner ones are not, case matters,
// and digits too large for 64 bits are refused.
TEST(CounterSeriesTest, MarkerOfStoredBillNumbers) {
    const std::pair<const char *, const char *> cases[] = {
        {"ZRB0042", ""},
        {"ZRBW0042", "W"},
        {"ZRBC20005", "C2"},
        {" ZRBC90001 ", "C9"},
        {"ZRBC10001", "C1"},
        {"ZRBW10000", "W"},
        {"ZRBC2", "?"},
        {"ZRBW", "?"},
        {"ZRB", "?"},
        {"XYZ0001", "?"},
        {"", "?"},
        {"ZRBX0001", "?"},
        {"ZRBC00001", "?"},
        {"ZRBW12a", "?"},
        {"ZRBC3 0001", "?"},
        {"zrbW0001", "?"},
        {"ZRBW99999999999999999999", "?"},
    };
    for (const auto &[number, marker] : cases) EXPECT_EQ(markerOfBillNumber(number, "ZRB"), marker) << number;
}

// Both ends of the 64-bit range parse, and one past the maximum gives no value instead of
// wrapping.
TEST(CounterSeriesTest, SeriesNumbersAreWholeDecimalsThatFit) {
    EXPECT_EQ(parseSeriesNumber(u"0042"), 42);
    EXPECT_EQ(parseSeriesNumber(u"-3"), -3);
    EXPECT_EQ(parseSeriesNumber(u"9223372036854775807"), INT64_MAX);
    EXPECT_EQ(parseSeriesNumber(u"-9223372036854775808"), INT64_MIN);
    // Nothing is trimmed here, unlike with counter ids, and digits outside ASCII are refused too.
    for (const char16_t *bad : {u"", u"-", u"+", u"9223372036854775808", u" 42", u"42 ", u"4.2", u"٤٢"})
        EXPECT_EQ(parseSeriesNumber(QStringView(bad)), std::nullopt);
}

// The label always names a counter, falling back to 1, while the tag stays empty for counter 1 and
// for no counter.
TEST(CounterSeriesTest, CounterLabelsAndTags) {
    EXPECT_EQ(counterLabel(" 4 "), "Counter 4");
    EXPECT_EQ(counterLabel("x"), "Counter 1");
    EXPECT_EQ(counterTagOf("1"), "");
    EXPECT_EQ(counterTagOf(""), "");
    EXPECT_EQ(counterTagOf("7"), "7");
}

// The session follows the settling shift whenever there is one, but the counter follows only with
// counters on. The shift's blank counter id becomes "1"; with counters off the bill keeps its 4,
// and without a shift nothing changes.
TEST(CounterSeriesTest, SettledBillMovesToTheSettlingShift) {
    CashSession shift;
    shift.sessionId = "shift-9";
    shift.counterId = " ";
    struct Case {
        int64_t counters;
        std::optional<CashSession> shift;
        std::optional<QString> session;
        std::optional<QString> counter;
    } cases[] = {
        {3, shift, "shift-9", "1"},
        {0, shift, "shift-9", "4"},
        {3, std::nullopt, "shift-1", "4"},
    };
    for (const Case &c : cases) {
        Bill bill;
        bill.sessionId = "shift-1";
        bill.counterId = "4";
        RestaurantSettings settings;
        settings.billingCounters = c.counters;
        restampSettleDrawer(bill, c.shift, settings);
        EXPECT_EQ(bill.sessionId, c.session);
        EXPECT_EQ(bill.counterId, c.counter);
    }
}

// The active series follows the device's counter only while counters are on.
class ActiveSeriesTest : public BillingWorld {};

TEST_F(ActiveSeriesTest, DeviceCounterCountsOnlyWithCountersOn) {
    TestDevice &till = addDevice();
    use(till);
    runTask(CounterIdentity::warmUp());
    RestaurantSettings s;
    s.billingCounters = 0;
    placeOnCounter("3");
    EXPECT_EQ(CounterSeries::active(s).marker, "W");
    // Only the count changes here, not the assignment, so the switch from W to C3 shows that the
    // device's counter was ignored rather than lost.
    s.billingCounters = 3;
    EXPECT_EQ(CounterSeries::active(s).marker, "C3");
    placeOnCounter("1");
    EXPECT_EQ(CounterSeries::active(s).marker, "W");

    // Counters are still on at this point, so W now results from the missing assignment and not
    // from the count.
    box::UntypedBox *infoBox = runTask(device::openDeviceInfoBox());
    runTask(infoBox->remove(box::Key(*CounterIdentity::scopeKey())));
    CounterIdentity::resetForTests();
    EXPECT_EQ(CounterSeries::active(s).marker, "W") << "an unassigned device bills on the primary series";
}

}  // namespace
