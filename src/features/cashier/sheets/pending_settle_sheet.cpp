/*
 * Builds the sheet that takes the payment of one pending bill and carries the settle through to
 * its message. The constructor lays out the fixed widgets, and refresh() then fits the method
 * chips, the split fields and the button label to the chosen method, the busy flag, the settings
 * and the counter entries. A chip tap passes through chooseMethod() and MARK PAID through
 * settle(), a coroutine that may first ask for a credit customer. Once the settle has been awaited
 * the sheet may be gone, so the closing steps use only guarded pointers and locals taken
 * beforehand.
 */
#include "features/cashier/sheets/pending_settle_sheet.h"

#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_typography.h"
#include "core/utils/async.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/chips.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/cashier/billing/counter_entries.h"
#include "features/cashier/billing/pending_settle.h"
#include "features/cashier/sheets/settle_model.h"
#include "features/cashier/object_names.h"
#include "features/cashier/sheets/pending_bills_sheet.h"
#include "features/dayclose/shift_gate.h"
#include "features/settings/settings_notifier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::cashier {

namespace {

// "<bill> settled · <method>" with PAID SLIP (when the loyalty lines could be read), kept until
// dismissed; the slip prints when a printer is there at the tap.
void showSettled(QWidget *window, state::ProviderContainer *c, const SettleDone &done) {
    SnackBarHost *host = SnackBarHost::of(window);
    if (!host) return;
    SnackBarMessage message;
    message.text = settle_texts::settled(done.bill->billNumber, done.method);
    message.untilDismissed = true;
    // Without loyalty lines the message still appears, but it has no PAID SLIP button.
    if (done.loyaltyLines) {
        const std::shared_ptr<RestaurantSettings> settings = c->read(settingsProvider);
        // The settings are copied now, so a slip printed much later still uses those in force when
        // the settle ended. Settings that are null give the defaults.
        const RestaurantSettings taken = settings ? *settings : RestaurantSettings();
        message.actionLabel = QStringLiteral("PAID SLIP");
        // The bill and lines are captured by value because `done` is a reference to the caller's
        // result, which is gone by the time of a tap. The container is held as a bare pointer and
        // must outlive the message.
        message.action = [c, bill = *done.bill, taken, lines = *done.loyaltyLines] {
            if (!c->read(printerServiceProvider).hasAnyPrinter()) return;
            async::fireAndForget(c->notifier(printerServiceProvider).printBill(bill, taken, lines),
                                 QStringLiteral("Printer"));
        };
    }
    host->show(message);
}

}  // namespace

// The sheet keeps its own copy of the bill, so the title, lines and total stay as they were when
// it was opened.
PendingSettleSheet::PendingSettleSheet(state::ProviderContainer &container, Bill bill, QWidget *parent)
    : QWidget(parent),
      container_(&container),
      watcher_(new state::ProviderWatcher(
          this, [this] { refresh(); }, container)),
      bill_(std::move(bill)) {
    setObjectName(QLatin1String(names::kSettleSheet));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(10);
    QLabel *title = styledLabel(settleTitle(bill_), AppTypography::headingSmall(), this);
    // QLabel guesses the format of its text by default; plain text keeps a bill number that looks
    // like markup from being rendered as such.
    title->setTextFormat(Qt::PlainText);
    column->addWidget(title);

    auto *lines = new QScrollArea(this);
    lines->setFrameShape(QFrame::NoFrame);
    lines->setWidgetResizable(true);
    // A long bill scrolls inside this height instead of pushing the payment controls down.
    lines->setMaximumHeight(140);
    auto *holder = new QWidget(lines);
    auto *rows = new QVBoxLayout(holder);
    rows->setContentsMargins(0, 0, 0, 0);
    for (const BillItem &line : bill_.items) {
        auto *row = new QHBoxLayout;
        QLabel *name = styledLabel(settleLineName(line), AppTypography::bodyMedium(), holder);
        name->setTextFormat(Qt::PlainText);
        row->addWidget(name, 1);
        QLabel *units = styledLabel(settleLineUnits(line), AppTypography::bodyMedium(), holder);
        units->setProperty("tone", QStringLiteral("accent"));
        row->addWidget(units);
        rows->addLayout(row);
    }
    lines->setWidget(holder);
    column->addWidget(lines);

    chips_ = new ChipRow(this);
    chips_->setObjectName(QLatin1String(names::kSettleMethods));
    // The index is looked up in methods_, so chips and methods_ must keep the same order;
    // refresh() fills both together.
    connect(chips_, &ChipRow::selected, this, [this](int index) {
        if (index >= 0 && index < methods_.size()) chooseMethod(methods_.at(index));
    });
    column->addWidget(chips_);

    cash_ = new AppTextField(QStringLiteral("Cash part"), {}, this);
    cash_->setObjectName(QLatin1String(names::kSettleCash));
    cash_->setInputFilter(new MoneyInputFormatter(cash_));
    cash_->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    column->addWidget(cash_);
    cardGets_ = styledLabel(QString(), AppTypography::bodySmall(), this);
    cardGets_->setObjectName(QLatin1String(names::kSettleCardGets));
    column->addWidget(cardGets_);
    // Keeps the card part in step with each edit; refresh() sets the same text when something
    // other than the typing changes.
    connect(cash_, &AppTextField::textChanged, this,
            [this](const QString &typed) { cardGets_->setText(cardGetsText(bill_.total, typed)); });

    markPaid_ = AppButton::primary(
        markPaidText(method_, false), [this] { settle(); }, this);
    markPaid_->setObjectName(QLatin1String(names::kSettleMarkPaid));
    column->addWidget(markPaid_);
    column->addStretch(1);
    // This has to stay last: refresh() uses chips_, cash_, cardGets_ and markPaid_, which have no
    // value until the lines above create them.
    watcher_->rebuild();
}

void PendingSettleSheet::show(QWidget *from, state::ProviderContainer &container, const Bill &bill) {
    SheetOptions options;
    options.heightShare = 0.75;
    openBottomSheet(from, new PendingSettleSheet(container, bill), options);
}

// Runs for watched changes and also directly from chooseMethod() and setBusy(), so it must give
// the same result when repeated.
void PendingSettleSheet::refresh() {
    const std::shared_ptr<RestaurantSettings> &settings = watcher_->watch(settingsProvider);
    // Settings that are null count as defaults, and Credit is offered only while there is a
    // callback to ask for the customer.
    const QStringList methods =
        settleMethods(settings ? *settings : RestaurantSettings(), bool(watcher_->watch(counterEntriesProvider).askCreditCustomer));
    // The chips are remade only when the list differs. A chip tap reaches this point from the
    // row's own signal, and an unchanged list means the tapped chip is not deleted during it.
    if (methods != methods_) {
        methods_ = methods;
        while (chips_->count() > 0) delete chips_->chip(chips_->count() - 1);
        for (const QString &m : methods_) chips_->addChip(m)->setObjectName(QLatin1String(names::kSettleMethod) + m);
    }
    // A chosen method can drop out of the list, for example Credit when its callback goes away.
    // Cash is in every list settleMethods() returns, so the index below is never -1.
    if (!methods_.contains(method_)) method_ = QStringLiteral("Cash");
    chips_->setSelectedIndex(int(methods_.indexOf(method_)));
    const bool split = method_ == QLatin1String("Split");
    cash_->setVisible(split);
    cardGets_->setVisible(split);
    cardGets_->setText(cardGetsText(bill_.total, cash_->text()));
    markPaid_->setLabel(markPaidText(method_, busy_));
}

// The name is not checked here: refresh() turns one that is not offered into Cash.
void PendingSettleSheet::chooseMethod(const QString &method) {
    method_ = method;
    refresh();
}

// Only the button is disabled. The chips and the cash field still accept input, and the running
// settle can pick that up through the callbacks in its SettleChoice.
void PendingSettleSheet::setBusy(bool busy) {
    busy_ = busy;
    markPaid_->setEnabled(!busy);
    refresh();
}

void PendingSettleSheet::settle() {
    if (isSettling(bill_.id) || busy_) return;
    widgets::start(this, QStringLiteral("settle-sheet"), [this]() -> QCoro::Task<> {
        if (!features::dayclose::requireOpenShift(*container_, this)) co_return;
        SettleChoice choice;
        if (method_ == QLatin1String("Credit")) {
            // A copy, because `ask` refers into it and upsertCustomer is read after the wait, when
            // the provider may hold other entries.
            const CounterEntries entries = container_->read(counterEntriesProvider);
            const auto &ask = entries.askCreditCustomer;
            if (!ask) co_return;
            auto asking = ask(this);
            // The lines after this wait use members without a check, so they count on bound() not
            // resuming once the sheet is gone.
            const auto customer = co_await widgets::bound(this, std::move(asking));
            if (!customer) co_return;
            choice.creditName = customer->first;
            choice.creditPhone = customer->second;
            // The address book learns the customer at once, whatever the settle does.
            if (const auto &upsert = entries.upsertCustomer) upsert(customer->first, customer->second, QString());
        }
        // Set only after the credit question, so cancelling that leaves the button enabled and the
        // sheet as it was.
        setBusy(true);
        // The sheet may close before the settle ends: the steps hold the container, and read
        // the sheet's choice only while it is there.
        QPointer<PendingSettleSheet> self(this);
        // While the sheet exists the settle reads its current method and cash; after that it gets
        // the values from this moment. With Split and 100 entered here and the sheet then closed,
        // it still reads "Split" and "100".
        const QString fallbackMethod = method_;
        choice.method = [self, fallbackMethod] { return self ? self->method_ : fallbackMethod; };
        const QString fallbackCash = cash_->text();
        choice.typedCash = [self, fallbackCash] { return self ? self->cash_->text() : fallbackCash; };
        // Container and window are fetched now because neither can be reached through `this` after
        // the sheet is destroyed.
        state::ProviderContainer *container = container_;
        QPointer<QWidget> window = this->window();
        // Not wrapped in bound() like the question above, since the outcome has to be reported
        // even when the sheet has closed.
        auto settling = settlePendingBill(container, bill_.id, std::move(choice));
        const SettleDone done = co_await settling;
        switch (done.outcome) {
            case SettleOutcome::settled:
                if (self) closeEnclosingRoute(self);
                showSettled(window, container, done);
                break;
            case SettleOutcome::settledHere:
                if (self) closeEnclosingRoute(self);
                showCounterMessage(window, QString::fromUtf8(settle_texts::kSettledHere), 4'000);
                break;
            case SettleOutcome::settledElsewhere:
                if (self) closeEnclosingRoute(self);
                showCounterMessage(window, QString::fromUtf8(settle_texts::kSettledElsewhere), 4'000);
                break;
            // The sheet stays open for another try, and the message is shown only if the sheet is
            // still there.
            case SettleOutcome::failed:
                if (self) showCounterMessage(window, QString::fromUtf8(settle_texts::kFailed), 5'000);
                break;
            case SettleOutcome::alreadyRunning:
                break;
        }
        // Enables the button again, which matters after a failure, where the user stays on the
        // sheet.
        if (self) self->setBusy(false);
    });
}

}  // namespace features::cashier
