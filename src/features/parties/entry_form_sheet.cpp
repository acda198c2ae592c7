/*
 * Shows the form for one ledger entry and saves it. The constructor builds the fields for the
 * given type, and the choices then live in at_, method_ and accountId_, not in the widgets;
 * showChoices() brings chips and account list in line with them, both after a tap and when the
 * watcher reports a change. save() checks the input, copies the choices and starts a task that
 * stores the entry first, then the posting if money moved, and closes the sheet. A failed entry
 * leaves the sheet open with an error line.
 */
#include "features/parties/entry_form_sheet.h"

#include "core/region/current/current_region.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/result.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/chips.h"
#include "core/widgets/field_bounds.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/picker_field.h"
#include "core/widgets/route.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "core/widgets/scroll_page.h"
#include "features/accounts/accounts_repository.h"
#include "features/credit/parties_providers.h"
#include "features/dashboard/date_picker_dialog.h"
#include "features/parties/object_names.h"
#include "features/parties/parties_log.h"
#include "features/parties/parties_services.h"
#include "features/settings/settings_notifier.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace features::parties {

namespace {

QString dayText(const DateTime &at) {
    const DateTime local = at.toLocal();
    // The locale is fixed, so month names stay English whatever the system language; the
    // conversion to local time comes first so that the day is the user's own.
    return QLocale(QLocale::English, QLocale::UnitedKingdom)
        .toString(QDate(local.year(), local.month(), local.day()), QStringLiteral("d MMM yyyy"));
}

}  // namespace

EntryFormSheet::EntryFormSheet(QString partyId, QString type, QColor color, QString title,
                               state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent),
      watcher_(new state::ProviderWatcher(
          this, [this] { showChoices(); }, container)),
      partyId_(std::move(partyId)),
      type_(std::move(type)),
      at_(DateTime::now()) {
    setObjectName(names::entryForm);
    // Taken once: the currency symbol, the amount limit and the chips stay as they were when the
    // form opened.
    const RegionConfig &region = region::of(*watcher_->read(::settingsProvider));
    const EntryWords words = entryWords(type_);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new ScrollPage(nullptr, page_width::kWhole);
    scroll->setPageMargins(QMargins(20, 12, 20, 16));
    outer->addWidget(scroll);
    QVBoxLayout *column = scroll->column();
    column->setSpacing(10);

    QLabel *heading = styledLabel(title, AppTypography::headingSmall());
    heading->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(color.name()));
    column->addWidget(heading);
    amount_ = new AppTextField(QStringLiteral("Amount (") + region.currencySymbol.trimmed() + QStringLiteral(")"),
                               QStringLiteral("e.g. 500"));
    amount_->setObjectName(names::entryAmount);
    amount_->setInputFilter(new MoneyInputFormatter);
    widgets::limitToAmount(amount_, region);
    amount_->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    amount_->setAutofocus(true);
    column->addWidget(amount_);

    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(captionLabel(QStringLiteral("Date")), 1);
    date_ = new PickerField;
    date_->setObjectName(names::entryDate);
    date_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    date_->setText(dayText(at_));
    connect(date_, &QPushButton::clicked, this, [this] {
        // One reading of the clock serves both ends of the range: a press in 2024 offers 1 January
        // 2021 up to that moment.
        const DateTime now = DateTime::now();
        widgets::start(this, QStringLiteral("CreditBook"), [this, now]() -> QCoro::Task<> {
            auto picking = dashboard::pickDate(this, at_, DateTime::local(now.year() - 3, 1, 1), now);
            const std::optional<DateTime> picked = co_await widgets::bound(this, std::move(picking));
            // Closing the calendar without a choice leaves at_ and its text as they were.
            if (!picked) co_return;
            const DateTime local = picked->toLocal();
            pickDay(QDate(local.year(), local.month(), local.day()));
        });
    });
    dateRow->addWidget(date_);
    column->addLayout(dateRow);

    column->addWidget(captionLabel(words.methodLabel));
    auto *chipRow = new QHBoxLayout;
    chipRow->setSpacing(8);
    for (const QString &method : methodChips(region)) {
        auto *chip = new Chip(method);
        chip->setObjectName(names::entryMethod(method));
        chip->setMinimumSize(72, 44);
        // `method` is captured by value, because the loop's list is gone by the time a chip is
        // clicked.
        connect(chip, &QPushButton::clicked, this, [this, method] { chooseMethod(method); });
        chipRow->addWidget(chip);
        chips_.push_back(chip);
    }
    chipRow->addStretch(1);
    column->addLayout(chipRow);

    accountBox_ = new QWidget;
    auto *accountColumn = new QVBoxLayout(accountBox_);
    accountColumn->setContentsMargins(0, 0, 0, 0);
    accountColumn->setSpacing(6);
    accountColumn->addWidget(captionLabel(words.accountLabel));
    account_ = new DropDown;
    account_->setObjectName(names::entryAccount);
    account_->setMinimumHeight(44);
    // activated comes only from the user's own choice, not from setCurrentIndex(), so
    // showChoices() can set the index without overwriting accountId_.
    connect(account_, &QComboBox::activated, this, [this](int index) {
        const QVariant id = account_->itemData(index);
        // The goods-only row is added without data, so its QVariant is invalid and clears the
        // account.
        accountId_ = id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt;
    });
    accountColumn->addWidget(account_);
    QLabel *hint = styledLabel(words.accountHint, AppTypography::bodySmall());
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textMuted().name()));
    accountColumn->addWidget(hint);
    column->addWidget(accountBox_);

    note_ = new AppTextField(QStringLiteral("Note (optional)"), QStringLiteral("e.g. Advance for veggies"));
    note_->setObjectName(names::entryNote);
    column->addWidget(note_);
    error_ = styledLabel(QString(), AppTypography::bodySmall());
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::error().name()));
    error_->hide();
    column->addWidget(error_);

    save_ = AppButton::primary(QStringLiteral("Save"), [this] { save(); });
    save_->setObjectName(names::entrySave);
    save_->setColor(color);
    save_->setFillWidth();
    save_->setMinimumHeight(52);
    column->addWidget(save_);
    column->addStretch(1);
    // Fills chips and accounts for the first time, and watches the account list from here on; it
    // needs the widgets created above.
    showChoices();
}

void EntryFormSheet::open(QWidget *from, state::ProviderContainer &container, QString partyId, QString type,
                          QColor color, QString title) {
    openBottomSheet(from, new EntryFormSheet(std::move(partyId), std::move(type), color, std::move(title), container),
                    SheetOptions{.heightShare = 0.85});
}

void EntryFormSheet::pickDay(const QDate &day) {
    at_ = withDay(at_, day);
    date_->setText(dayText(at_));
}

void EntryFormSheet::chooseMethod(const QString &method) {
    // A second tap on the same chip clears the method: "Card" and "Card" again ends with none.
    method_ = method_ == method ? QString() : method;
    // A method proposes an account only while none is set; one already there is kept, whether it
    // came from the list or from an earlier chip.
    if (!method_.isEmpty() && !accountId_) accountId_ = accountForMethod(watcher_->read(accounts::activeAccountsProvider), method_);
    showChoices();
}

// The chips, and the account list as the live list of active accounts gives it.
void EntryFormSheet::showChoices() {
    for (QPushButton *chip : chips_) {
        const bool on = chip->text() == method_;
        // Set on each chip from method_, which undoes any toggle a click made by itself and leaves
        // at most one chip on. The comparison needs the chip's text to be the method name.
        chip->setChecked(on);
    }
    const std::vector<MoneyAccount> &active = watcher_->watch(accounts::activeAccountsProvider);
    accountBox_->setVisible(!active.empty());
    // The list is rebuilt only if an id, a name or the order changed, since clear() would
    // otherwise throw away a list the user may have open. Other account fields aren't shown in it
    // and don't count.
    bool same = active.size() == shownAccounts_.size();
    for (std::size_t i = 0; same && i < active.size(); ++i)
        same = active[i].id == shownAccounts_[i].id && active[i].name == shownAccounts_[i].name;
    if (!same) {
        shownAccounts_ = active;
        account_->clear();
        for (const MoneyAccount &a : active) account_->addItem(a.name, a.id);
        account_->addItem(kGoodsOnly);
    }
    const int index = accountId_ ? account_->findData(*accountId_) : -1;
    // Without a chosen account the last row, goods only, is selected: two accounts make three
    // rows, so index 2. If there have been no accounts yet, the list has no rows, the result is -1
    // and the box is hidden.
    account_->setCurrentIndex(index >= 0 ? index : account_->count() - 1);
}

void EntryFormSheet::save() {
    if (!widgets::formInputGood(this)) return;
    // Blocks a second press while the first save is still waiting; without it the same form could
    // store two entries with different ids. Only the failure path resets the flag, as success goes
    // on to close the sheet.
    if (saving_) return;
    const std::optional<double> amount = validAmount(amount_->text());
    if (!amount) {
        showSnackBar(this, SnackBarMessage{.text = QStringLiteral("Enter a valid amount")});
        return;
    }
    saving_ = true;
    save_->setLoading(true);
    error_->hide();
    // A copy, so edits made while the save is waiting can't make the posting differ from the
    // entry.
    const EntryChoice choice{type_, *amount, at_, note_->text().trimmed(), method_, accountId_};
    widgets::start(this, QStringLiteral("CreditBook"), [this, choice]() -> QCoro::Task<> {
        const PartyEntry entry = entryFor(choice);
        try {
            co_await widgets::bound(this, watcher_->notifier(credit::partiesProvider).addEntry(partyId_, entry));
        } catch (const widgets::WidgetGone &) {
            // Passed on ahead of the general handler, which would otherwise treat it as a failed
            // save and write to widgets that no longer exist.
            throw;
        } catch (const std::exception &e) {
            // Nothing was stored: the form stays as typed for another try.
            partiesLog(QStringLiteral("entry save failed: %1").arg(utils::errorText(e)));
            saving_ = false;
            save_->setLoading(false);
            error_->setText(QStringLiteral("Could not save the entry"));
            error_->show();
            co_return;
        }
        const PartiesServices &services = watcher_->read(partiesServicesProvider);
        // The full list, not just the active accounts, because movementFor() looks the chosen id
        // up in it to tell whether it takes cash.
        const auto *accounts = watcher_->read(accounts::moneyAccountsProvider).valueOrNull();
        const auto movement =
            movementFor(entry, choice, accounts ? *accounts : std::vector<MoneyAccount>{}, services.openShiftId());
        // Reached only once the entry is stored, so a posting never refers to an entry whose save
        // failed. It is skipped for goods only.
        if (movement) services.saveMovement(*movement);
        if (Route *route = Route::of(this)) route->close();
    });
}

}  // namespace features::parties
