/*
 * A form for one member's salary amount and type, working on its own copy of the member. Tapping a
 * chip only changes type_, and nothing reaches the roster until save() checks the input, builds a
 * changed copy and awaits the write. Success closes the sheet, while failure unlocks the form for
 * another try.
 */
#include "features/payroll/salary_editor_sheet.h"

#include "core/region/current/current_region.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/chips.h"
#include "core/widgets/field_bounds.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/route.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/payroll/object_names.h"
#include "features/payroll/pay_sheet_model.h"
#include "features/settings/settings_notifier.h"
#include "features/staff/staff_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace features::payroll {

// The watcher's callback is empty because the form only reads: a change elsewhere does not redraw
// it over what is being typed. type_ is taken from member_, since the parameter has already been
// moved from; this relies on member_ being declared before type_.
SalaryEditorSheet::SalaryEditorSheet(StaffMember member, state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent),
      watcher_(new state::ProviderWatcher(
          this, [] {}, container)),
      member_(std::move(member)),
      type_(member_.salaryType) {
    setObjectName(names::salaryEditor);
    const RegionConfig &region = region::of(*watcher_->read(::settingsProvider));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    QLabel *title = styledLabel(salaryEditorTitle(member_), AppTypography::headingSmall());
    title->setWordWrap(true);
    column->addWidget(title);
    amount_ = new AppTextField(amountLabel(QStringLiteral("Salary amount"), region), QStringLiteral("e.g. 15000"));
    amount_->setObjectName(names::salaryEditorAmount);
    amount_->setInputFilter(new MoneyInputFormatter);
    widgets::limitToAmount(amount_, region);
    amount_->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    amount_->setAutofocus(true);
    amount_->setText(salaryFieldText(member_));
    column->addWidget(amount_);

    QLabel *typeLabel = captionLabel(QStringLiteral("Type"));
    column->addWidget(typeLabel);
    auto *types = new QHBoxLayout;
    types->setSpacing(8);
    // chips_ is filled in the order of kSalaryTypes, and choose() relies on equal positions.
    for (const QString &type : kSalaryTypes) {
        // Only the first letter is raised for display, so "abc" would read "Abc". The stored type
        // keeps its own spelling.
        auto *chip = new Chip(type.left(1).toUpper() + type.mid(1));
        chip->setObjectName(names::salaryType(type));
        chip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        chip->setMinimumHeight(44);
        connect(chip, &QPushButton::clicked, this, [this, type] { choose(type); });
        types->addWidget(chip, 1);
        chips_.push_back(chip);
    }
    column->addLayout(types);

    save_ = AppButton::primary(QStringLiteral("Save"), [this] { save(); });
    save_->setObjectName(names::salaryEditorSave);
    save_->setFillWidth();
    save_->setMinimumHeight(52);
    column->addWidget(save_);
    column->addStretch(1);
    // Runs after the chips exist, to mark the member's current type.
    choose(type_);
}

void SalaryEditorSheet::open(QWidget *from, state::ProviderContainer &container, StaffMember member) {
    openBottomSheet(from, new SalaryEditorSheet(std::move(member), container), SheetOptions{.heightShare = 0.5});
}

// Sets each chip, so the former choice goes off and tapping the chosen one again leaves it on. A
// type outside kSalaryTypes checks no chip but stays in type_ and is saved as it is.
void SalaryEditorSheet::choose(const QString &type) {
    type_ = type;
    for (std::size_t i = 0; i < chips_.size(); ++i) chips_[i]->setChecked(kSalaryTypes[int(i)] == type);
}

void SalaryEditorSheet::save() {
    // A second tap during a running write is ignored.
    if (saving_) return;
    // Checked before saving_ is set, so rejected input leaves the form usable.
    if (!widgets::formInputGood(this)) return;
    saving_ = true;
    save_->setLoading(true);
    // Built before the task starts, so typing during the write does not alter what is saved.
    const StaffMember changed = withSalary(member_, amount_->text(), type_);
    widgets::start(this, QStringLiteral("Payroll"), [this, changed]() -> QCoro::Task<> {
        auto saving = watcher_->read(staff::staffWritesProvider).save(changed);
        const utils::Result<> saved = co_await widgets::bound(this, std::move(saving));
        if (saved) {
            // saving_ stays true on success, so a tap while the sheet is closing cannot save
            // again.
            if (Route *route = Route::of(this)) route->close();
            co_return;
        }
        // The typed amount and chosen type are still there, so the user can simply try again.
        saving_ = false;
        save_->setLoading(false);
        showSnackBar(this, SnackBarMessage{.text = saved.message()});
    });
}

}  // namespace features::payroll
