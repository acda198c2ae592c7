#pragma once

// What each staff member took, folded a bill at a time: live bills by who rang them, voided ones
// by who cancelled them ("Unknown" for a blank name). The rows come in the order a walk over the
// live bills (newest first), then over the voided ones (latest cancelled first), meets them.

#include "core/billing/bill_takings.h"
#include "core/utils/text_hash.h"
#include "models/bill.h"

#include <QString>

#include <cstdint>
#include <vector>

struct StaffTakings : BillTakings {
    QString name;
    int64_t voids = 0;
    double voidAmount = 0;
    bool operator==(const StaffTakings &) const = default;
};

class StaffTally {
public:
    void addLive(const Bill &bill);
    void addVoided(const Bill &bill);
    // Adds a tally of bills met after these (older ones).
    void addLater(const StaffTally &later);
    // Those who rang a live bill in the order first met, then those who only voided, latest
    // cancel first.
    std::vector<StaffTakings> rows() const;

private:
    friend struct DayTotalsCodec;  // keeps a day's tally in the day totals' file
    struct Row {
        StaffTakings takings;
        bool rang = false;
        int64_t latestVoidMicros = INT64_MIN;
    };
    Row &row(const QString &name);

    std::vector<Row> rows_;          // in the order first met
    std::vector<std::size_t> rang_;  // rows in the order they first rang a bill
    utils::TextMap<std::size_t> at_;
};
