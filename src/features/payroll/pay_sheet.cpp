/*
 * Shows the form for paying a staff member and keeps a single payment attempt across retries. The
 * first valid save freezes the typed values into records, and recordPay then stores them and
 * reports back. When both records are stored the sheet closes with a snack bar; otherwise it stays
 * open with the message, and the next press continues the same attempt.
 */
#include "features/payroll/pay_sheet.h"

#include "core/region/current/current_region.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/field_bounds.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/route.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/payroll/object_names.h"
#include "features/settings/settings_notifier.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace features::payroll {

// The settings are read once for the region, and the watcher's callback is empty, so an open sheet
// does not redraw when they change. `pending` serves only the sheet's texts and is not kept.
PaySheet::PaySheet(StaffMember member, double pending, QString type, state::ProviderContainer &container,
                   QWidget *parent)
    : QWidget(parent),
      watcher_(new state::ProviderWatcher(
          this, [] {}, container)),
      member_(std::move(member)),
      type_(std::move(type)) {
    setObjectName(names::paySheet);
    const RegionConfig &region = region::of(*watcher_->read(::settingsProvider));
    const PaySheetText text = paySheetText(member_, type_, pending, region);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    QLabel *title = styledLabel(text.title, AppTypography::headingSmall());
    title->setObjectName(names::payTitle);
    title->setWordWrap(true);
    column->addWidget(title);
    QLabel *pendingLine = styledLabel(text.pending, AppTypography::bodyMedium());
    pendingLine->setObjectName(names::payPending);
    pendingLine->setProperty("tone", QStringLiteral("secondary"));
    column->addWidget(pendingLine);

    amount_ = new AppTextField(text.amountLabel, QStringLiteral("e.g. 5000"));
    amount_->setObjectName(names::payAmount);
    amount_->setInputFilter(new MoneyInputFormatter);
    widgets::limitToAmount(amount_, region);
    amount_->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    amount_->setAutofocus(true);
    amount_->setText(text.amount);
    column->addWidget(amount_);
    note_ = new AppTextField(QStringLiteral("Note (optional)"), QStringLiteral("e.g. Advance / June salary"));
    note_->setObjectName(names::payNote);
    column->addWidget(note_);

    error_ = styledLabel(QString(), AppTypography::bodySmall());
    error_->setObjectName(names::payError);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(AppColors::error())));
    error_->hide();
    column->addWidget(error_);

    save_ = AppButton::primary(text.button, [this] { save(); });
    save_->setObjectName(names::paySave);
    save_->setFillWidth();
    save_->setMinimumHeight(52);
    column->addWidget(save_);
    column->addStretch(1);
}

// The sheet is created without a parent and handed to openBottomSheet, with a height share of
// 0.62.
void PaySheet::open(QWidget *from, state::ProviderContainer &container, StaffMember member, double pending,
                    QString type) {
    openBottomSheet(from, new PaySheet(std::move(member), pending, std::move(type), container),
                    SheetOptions{.heightShare = 0.62});
}

void PaySheet::save() {
    // Ignores further presses while a recording is under way.
    if (saving_) return;
    // Validation and record building run only for the first accepted save. A rejected amount
    // returns before attempt_ is set, so the fields stay editable.
    if (!attempt_) {
        if (!widgets::formInputGood(this)) return;
        const double amount = typedAmount(amount_->text());
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // amounts.
        if (!(amount > 0)) {
            showSnackBar(this, SnackBarMessage{.text = QStringLiteral("Enter a valid amount")});
            return;
        }
        attempt_ = std::make_shared<PayAttempt>();
        // The records, with their ids and time, are made once. A retry sends the same ones, which
        // lets recordPay find by id what is already stored.
        attempt_->records = payRecords(member_, type_, amount, note_->text().trimmed(), DateTime::now());
        // What was typed is now on its way; a retry must not write a second, different payment.
        amount_->setReadOnly(true);
        note_->setReadOnly(true);
    }
    saving_ = true;
    save_->setLoading(true);
    error_->hide();
    widgets::start(this, QStringLiteral("Payroll"), [this]() -> QCoro::Task<> {
        // The attempt is passed as a shared pointer, so the recording keeps it alive independently
        // of the sheet.
        auto recording = recordPay(watcher_->read(payrollWritesProvider), attempt_);
        const QString message = co_await widgets::bound(this, std::move(recording));
        saving_ = false;
        save_->setLoading(false);
        if (attempt_->progress.done()) {
            // The snack bar goes to the window before the sheet leaves it.
            showSnackBar(this, SnackBarMessage{.text = message});
            if (Route *route = Route::of(this)) route->close();
            co_return;
        }
        // attempt_ is kept and its fields stay read-only, so pressing save again goes straight to
        // recordPay for whatever is still missing.
        error_->setText(message);
        error_->show();
    });
}

}  // namespace features::payroll
