#pragma once

#include <QCoroTask>

// What the till reads ahead while the cashier looks at its first screen, one step after another
// so that none of them walks a year of stored bills on the UI thread at once: the bill index and
// this device's highest bill number (built off the UI thread), then the day book's figures, which
// the index answers by then, then the account balances' ledger, a slice of bills per turn.
QCoro::Task<> warmUpAfterFirstScreen();
