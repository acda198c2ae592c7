#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace e2e {

// A bill receipt as the printer received it.
struct Receipt {
    QString number;     // the "Invoice:" line's number; empty on a pre-bill or another job
    double total = -1;  // the GRAND TOTAL; -1 when none is printed
    bool reprint = false;
};

// The number and grand total the job prints.
Receipt receiptIn(const QByteArray &job);
// Whether the job is a whole bill receipt: its invoice line and the paper cut.
bool isReceipt(const QByteArray &job);
// Every whole receipt among the jobs, in the order they printed.
QList<Receipt> receiptsIn(const QList<QByteArray> &jobs);

}  // namespace e2e
