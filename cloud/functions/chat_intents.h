#pragma once

#include <QString>

#include <optional>

namespace cloud::functions {

// What an owner's question asks about: the assistant's eight suggestions, one bill, or
// something it has no rule for.
enum class ChatIntent {
    todaySales,
    shiftSales,
    topItems,
    tomorrowPrediction,
    lowStock,
    creditDues,
    monthProfit,
    yesterdayVsToday,
    billLookup,
    unknown
};

// Read from English words and a few Tamil and Tanglish ones, case and punctuation aside.
ChatIntent intentOf(const QString &question);
// The bill number a question names ("bill 123", "bill no. A-17", "#123"), or none.
std::optional<QString> billNumberIn(const QString &question);

// The reply to a question no rule answers: what the assistant can answer.
QString helpReply();

}  // namespace cloud::functions
