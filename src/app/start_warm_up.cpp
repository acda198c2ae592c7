#include "app/start_warm_up.h"

#include "core/billing/bill_number_allocator.h"
#include "core/utils/next_turn.h"
#include "features/bank/bank_providers.h"
#include "features/expenses/day_book_model.h"

QCoro::Task<> warmUpAfterFirstScreen() {
    // Started with the root view: its first frame is drawn before anything is read.
    co_await async::nextTurn();
    auto numbers = BillNumberAllocator::prewarm();
    co_await numbers;
    features::expenses::prewarmDayBook();
    auto balances = features::bank::prewarmBalances();
    co_await balances;
}
