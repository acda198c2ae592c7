/*
 * Builds the form for one table and carries out its save, its delete and the number suggestion.
 * Whether a table was passed decides between edit and add mode, and with it the filled fields, the
 * Delete button and the fetch that suggests a number. Saving checks the typed text and turns it
 * into a table before any write starts, while deleting asks for confirmation first. Both writes
 * run as coroutines started on the widget, test the same saving flag on entry and close the sheet
 * only after the service reports success.
 */
#include "features/floor/table_form.h"

#include "core/state/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/clock.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/chips.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/route.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/floor/floor_snack.h"
#include "features/floor/manage_tables_model.h"
#include "features/settings/floor_services.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace features::floor {

namespace {

// The keyboard type is only a hint to on-screen keyboards, so the validator is what refuses other
// characters from a hardware keyboard or a paste. Its pattern also matches empty text, which lets
// the field be cleared. The length caps the value: 3 digits end at 999, 2 at 99.
void digitsOnly(AppTextField *field, int maxLength) {
    field->setKeyboardType(Qt::ImhDigitsOnly);
    field->field()->setMaxLength(maxLength);
    field->setInputFilter(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*"))));
}

}  // namespace

// Members are initialised in the order the class declares them, so `zoneId_` is worked out from
// `existing_` and `zones_` after both were moved in. It must not use the parameters, which are
// moved from by then.
TableForm::TableForm(state::ProviderContainer &container, std::optional<RestaurantTable> existing,
                     std::vector<Zone> zones, QWidget *parent)
    : QWidget(parent),
      container_(&container),
      existing_(std::move(existing)),
      zones_(std::move(zones)),
      zoneId_(existing_ ? existing_->zoneId : initialZoneId(zones_)),
      name_(new AppTextField(QString(), QStringLiteral("e.g., Table 1 / Window-A"))),
      number_(new AppTextField(QString(), QStringLiteral("1"))),
      seats_(new AppTextField(QString(), QStringLiteral("4"))),
      zonePicker_(new ChipRow) {
    setObjectName(QStringLiteral("tableForm"));
    name_->setObjectName(QStringLiteral("tableForm.name"));
    number_->setObjectName(QStringLiteral("tableForm.number"));
    seats_->setObjectName(QStringLiteral("tableForm.seats"));
    zonePicker_->setObjectName(QStringLiteral("tableForm.zones"));
    digitsOnly(number_, 3);
    digitsOnly(seats_, 2);
    if (existing_) {
        name_->setText(existing_->name);
        number_->setText(QString::number(existing_->number));
        seats_->setText(QString::number(existing_->seatCount));
    } else {
        // Only the seats get a default. The number stays empty on purpose, because suggestNumber()
        // fills it only while it is empty.
        seats_->setText(QStringLiteral("4"));
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(8);
    QLabel *title = styledLabel(existing_ ? QStringLiteral("Edit Table") : QStringLiteral("Add Table"),
                                AppTypography::headingSmall());
    title->setObjectName(QStringLiteral("tableForm.title"));
    column->addWidget(title);
    column->addWidget(captionLabel(QStringLiteral("TABLE NAME")));
    column->addWidget(name_);
    auto *pair = new QHBoxLayout;
    auto *numberColumn = new QVBoxLayout;
    numberColumn->addWidget(captionLabel(QStringLiteral("NUMBER")));
    numberColumn->addWidget(number_);
    auto *seatsColumn = new QVBoxLayout;
    seatsColumn->addWidget(captionLabel(QStringLiteral("SEATS")));
    seatsColumn->addWidget(seats_);
    pair->addLayout(numberColumn, 1);
    pair->addLayout(seatsColumn, 1);
    column->addLayout(pair);
    column->addWidget(captionLabel(QStringLiteral("ZONE")));

    // One chip per zone, or "Main Hall" standing for the implicit zone.
    std::vector<std::pair<QString, QString>> choices;
    for (const Zone &z : zones_) choices.emplace_back(z.id, z.name);
    if (choices.empty()) choices.emplace_back(kMainHallId, QStringLiteral("Main Hall"));
    // Stays -1 when the table's zone is not among the choices. `zoneId_` then keeps the table's
    // own zone until a chip is picked, and save() passes that id on unchanged. With zones A and B
    // and a table in B, the index is 1.
    int selected = -1;
    for (size_t i = 0; i < choices.size(); ++i) {
        zonePicker_->addChip(choices[i].second)->setIcon(Icon::icon(Icon::place, AppColors::textSecondary(), 16));
        if (choices[i].first == zoneId_) selected = int(i);
    }
    zonePicker_->setSelectedIndex(selected);
    // Chips were added in the order of `choices`, so a chip's index finds its zone id. The list is
    // captured by value because the local one ends with the constructor.
    connect(zonePicker_, &ChipRow::selected, this, [this, choices](int index) {
        if (index >= 0 && index < int(choices.size())) zoneId_ = choices[size_t(index)].first;
    });
    column->addWidget(zonePicker_);

    auto *buttons = new QHBoxLayout;
    // In add mode `delete_` stays null, which is why setSaving() tests it.
    if (existing_) {
        delete_ = AppButton::outlined(QStringLiteral("Delete"), [this] { remove(); });
        delete_->setObjectName(QStringLiteral("tableForm.delete"));
        delete_->setColor(AppColors::error());
        buttons->addWidget(delete_, 1);
    }
    save_ = AppButton::primary(existing_ ? QStringLiteral("Save Changes") : QStringLiteral("Add Table"), [this] { save(); });
    save_->setObjectName(QStringLiteral("tableForm.save"));
    save_->setFillWidth();
    buttons->addWidget(save_, 2);
    column->addSpacing(8);
    column->addLayout(buttons);
    column->addStretch(1);

    // Only a new table gets a suggestion; an existing one keeps its stored number and name.
    if (!existing_) suggestNumber();
}

// Fetches the stored tables and derives the number from them. The fields are written only after
// the wait, so a fetch that throws leaves them as they were.
void TableForm::suggestNumber() {
    widgets::start(this, QStringLiteral("Tables"), [this]() -> QCoro::Task<> {
        auto reading = container_->read(settings::tableServiceProvider).fetchAll();
        const std::vector<RestaurantTable> tables = co_await widgets::bound(this, std::move(reading));
        // A number typed meanwhile wins; a typed name does not.
        if (!number_->text().isEmpty()) co_return;
        const int64_t n = suggestedNumber(tables);
        // Name and number come from the same value: with n = 7 the fields read 7 and "Table 7".
        number_->setText(QString::number(n));
        name_->setText(QStringLiteral("Table %1").arg(n));
    });
}

// `saving_` is what save() and remove() test; the buttons only show the same state.
void TableForm::setSaving(bool saving) {
    saving_ = saving;
    save_->setLoading(saving);
    if (delete_) delete_->setEnabled(!saving);
}

// Both callers get here only after a successful write, so true tells the opener that something
// changed. A form that sits in no route is left as it is.
void TableForm::closeSheet() {
    if (Route *route = Route::of(this)) route->close(true);
}

void TableForm::save() {
    if (saving_) return;
    const TableInput input{name_->text(), number_->text(), seats_->text()};
    // Checked before the saving flag is set, so a rejected input leaves the form ready for
    // correction and another try.
    if (const std::optional<QString> error = tableInputError(input)) {
        showSnackBarText(this, *error, 4'000, true);
        return;
    }
    // The clock counts microseconds and the division makes milliseconds. The table is built here
    // and captured by value, so typing during the write does not change what is stored.
    const RestaurantTable table = tableFromForm(existing_, input, zoneId_, Clock::instance().nowMicros() / 1000);
    setSaving(true);
    widgets::start(this, QStringLiteral("Tables"), [this, table]() -> QCoro::Task<> {
        auto saving = floorWrite(this, container_->read(settings::tableServiceProvider).save(table), 4'000);
        const utils::Result<> written = co_await saving;
        // Cleared on success and failure alike, and before closing. After a failed write the sheet
        // stays open with the typed values.
        setSaving(false);
        if (written) closeSheet();
    });
}

void TableForm::remove() {
    // Delete needs a stored table; past this check `existing_` can be read without another test.
    if (saving_ || !existing_) return;
    const QString id = existing_->id;
    ConfirmText question;
    // Uses the stored name and not the field's text, so a rename that was typed but not saved does
    // not appear in the question.
    question.title = QStringLiteral("Delete ") + existing_->name + QStringLiteral("?");
    question.message = QStringLiteral("This removes the table and its QR code. Existing orders are not affected.");
    question.confirmLabel = QStringLiteral("Delete");
    question.destructive = true;
    widgets::start(this, QStringLiteral("Tables"), [this, id, question]() -> QCoro::Task<> {
        auto asking = showConfirmDialog(this, question);
        const bool yes = co_await widgets::bound(this, std::move(asking));
        if (!yes) co_return;
        // Set only after the answer is yes, so declining leaves no flag to undo.
        setSaving(true);
        auto deleting = floorWrite(this, container_->read(settings::tableServiceProvider).remove(id), 4'000);
        const utils::Result<> removed = co_await deleting;
        // Unlike in save(), the flag is cleared only on failure. On success the sheet closes with
        // its buttons still locked, so the table just deleted cannot be saved again in between.
        if (!removed) {
            setSaving(false);
            co_return;
        }
        closeSheet();
    });
}

}  // namespace features::floor
