/*
 * Builds the bottom sheet that adds, edits or deletes one staff member. The constructor lays out
 * the blocks from top to bottom, then roleChanged() shows those of the picked role. form_ is the
 * shared state: role, ticks, zones, scope, salary type and the active flag enter it as they
 * change, while typed text is copied in by save(). The form model checks form_ and makes the
 * record, and the write runs as a task with a time limit. While saving_ is set, save() and
 * remove() return at once.
 */
#include "features/staff/staff_form_sheet.h"

#include "core/region/region_config.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/chips.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/field_bounds.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/segmented_switch.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "core/widgets/scroll_page.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_page.h"
#include "features/settings/settings_toast.h"
#include "features/settings/widgets/settings_toggle_row.h"
#include "features/staff/staff_log.h"
#include "features/staff/staff_providers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace features::staff {

namespace {

using settings::helpText;

// How long a save or delete may go unanswered, 12 seconds. The two treat the limit differently:
// save() closes the sheet as saved locally, remove() reports a failure and stays open.
constexpr int64_t kWriteLimitMs = 12'000;
// Keeps every role segment's icon and label whole in its third of the row: a label too wide to
// stand beside its icon ("DELIVERY BOY" on a phone) breaks onto two lines, and the six segments
// take the height of the tallest so the rows stay even. Only a label that cannot fit even so
// gives up its icon.
class RoleSegmentsFit : public QObject {
public:
    explicit RoleSegmentsFit(QObject *parent) : QObject(parent) {}
    // Keeps the full label and icon beside the button, because fit() may break the one and take
    // away the other and must be able to restore both when the segment grows.
    void add(QPushButton *segment, const QString &label, const QIcon &icon) {
        segments_.push_back({segment, label, icon});
        segment->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override {
        // One segment's resize refits all of them, since they share a height. fitting_ stops the
        // recursion: raising a minimum height in fit() can itself resize a button and bring the
        // event back here. Returning false lets the button handle its resize as usual.
        if (event->type() == QEvent::Resize && !fitting_) fit();
        return false;
    }

private:
    struct Segment {
        QPushButton *button;
        QString label;
        QIcon icon;
    };
    static constexpr int kIconRoom = 18 + 4 + 16;  // the icon, its gap and the padding

    // Takes a 110 px segment as an example: 38 px go to the icon, leaving 72. A 90 px "DELIVERY
    // BOY" does not fit, so it breaks at its last space; if "DELIVERY" is 62 px wide, 62 + 38 =
    // 100 fits and the icon stays. A label with no space cannot break and loses its icon instead.
    void fit() {
        fitting_ = true;
        int tallest = 0;
        for (Segment &s : segments_) {
            const QFontMetrics metrics = s.button->fontMetrics();
            QString text = s.label;
            bool room = metrics.horizontalAdvance(text) + kIconRoom <= s.button->width();
            const int space = text.lastIndexOf(QLatin1Char(' '));
            if (!room && space > 0) {
                QString broken = text;
                broken[space] = QLatin1Char('\n');
                const int widest = std::max(metrics.horizontalAdvance(text.left(space)),
                                            metrics.horizontalAdvance(text.mid(space + 1)));
                // The broken text is used even when its wider line still lacks room; then only the
                // icon goes.
                text = broken;
                room = widest + kIconRoom <= s.button->width();
            }
            // Text and icon are set only when they differ, so a refit that changes nothing does
            // not trigger another layout pass.
            if (s.button->text() != text) s.button->setText(text);
            if (room != !s.button->icon().isNull()) s.button->setIcon(room ? s.icon : QIcon());
            s.button->setMinimumHeight(0);
            tallest = std::max(tallest, s.button->sizeHint().height());
        }
        // Needs a second loop, because the tallest height is known only after every segment has
        // its final text and icon.
        for (Segment &s : segments_) s.button->setMinimumHeight(tallest);
        fitting_ = false;
    }

    std::vector<Segment> segments_;
    bool fitting_ = false;
};

// The role picker's icon and colour of each role.
struct RoleLook {
    Icon::Name icon;
    QColor colour;
};
// `other` leaves the switch and shares the return below it, which also covers a value outside the
// enum.
RoleLook roleLook(StaffRole role) {
    switch (role) {
        case StaffRole::waiter:
            return {Icon::roomService, AppColors::neonGreen()};
        case StaffRole::kitchen:
            return {Icon::kitchen, AppColors::warning()};
        case StaffRole::manager:
            return {Icon::adminPanel, AppColors::secondary()};
        case StaffRole::cashier:
            return {Icon::pointOfSale, AppColors::blue()};
        case StaffRole::deliveryBoy:
            return {Icon::deliveryDining, AppColors::veg()};
        case StaffRole::other:
            break;
    }
    return {Icon::person, AppColors::textSecondary()};
}

// The position here is the button group's id, the number in the chip's object name and the place
// in the grid: id 4 stands in row 1, column 1. addRoles counts to 6 and has to follow this array's
// length.
const StaffRole kRoles[] = {StaffRole::waiter,  StaffRole::kitchen,     StaffRole::manager,
                            StaffRole::cashier, StaffRole::deliveryBoy, StaffRole::other};
// Stored keys, in the same order as the screenLabels in addScreenAccess; the two are matched by
// index.
const QStringList kScreenKeys = {QStringLiteral("dashboard"), QStringLiteral("menu"), QStringLiteral("reports")};
const QStringList kDesignations = {QStringLiteral("Cleaner"),    QStringLiteral("Helper"),   QStringLiteral("Chef"),
                                   QStringLiteral("Supervisor"), QStringLiteral("Delivery"), QStringLiteral("Security"),
                                   QStringLiteral("Other")};
// Stored values, in the same order as the segments of the salary type switch, whose index picks
// from this list.
const QStringList kSalaryTypes = {QStringLiteral("daily"), QStringLiteral("weekly"), QStringLiteral("monthly")};

// Adds an empty box with its own column to `column`, so a whole block can be hidden or moved as
// one widget.
QWidget *section(QVBoxLayout *column) {
    auto *box = new QWidget;
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(8);
    column->addWidget(box);
    return box;
}

// The cast holds only for boxes made by section(), which always get a QVBoxLayout.
QVBoxLayout *columnOf(QWidget *box) {
    return static_cast<QVBoxLayout *>(box->layout());
}

// A block that a role shows or hides keeps its room, so nothing under it moves.
void keepRoom(QWidget *block) {
    QSizePolicy policy = block->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    block->setSizePolicy(policy);
}

// The role's own blocks (at most one shows at a time) share one place in the column, as tall as
// the tallest, so Salary and Save stay where they were whichever role is chosen.
void shareOnePlace(QVBoxLayout *column, const std::vector<QWidget *> &blocks) {
    auto *place = new QWidget;
    place->setObjectName(QStringLiteral("staffForm.roleBlocks"));
    auto *stack = new QGridLayout(place);
    stack->setContentsMargins(0, 0, 0, 0);
    // Read before the blocks are taken out. The first block in the list must also be the topmost
    // in the column, so that what stands above it, and with it this index, does not shift.
    const int at = column->indexOf(blocks.front());
    for (QWidget *block : blocks) {
        column->removeWidget(block);
        keepRoom(block);
        // All blocks go into the same grid cell, one over the other. This works only while
        // roleChanged() shows no more than one of them.
        stack->addWidget(block, 0, 0, Qt::AlignTop);
    }
    column->insertWidget(at, place);
}

// The filter limits both the kind and the number of characters, which is why staffFormError can
// test lengths alone.
AppTextField *digitsField(const QString &name, const QString &hint, int maxLength) {
    auto *field = new AppTextField(QString(), hint);
    field->setObjectName(name);
    field->setInputFilter(new DigitsOnlyValidator(maxLength));
    return field;
}

}  // namespace

// form_ is filled from the member existing_, not from the parameter, which has been moved from by
// then. existing_ must therefore stay declared before form_. The watcher's callback is
// showZones(), so the zone chips follow later changes of the zone list.
StaffFormSheet::StaffFormSheet(std::optional<StaffMember> existing, state::ProviderContainer &container,
                               QWidget *parent)
    : QWidget(parent),
      watcher_(new state::ProviderWatcher(
          this, [this] { showZones(); }, container)),
      existing_(std::move(existing)),
      form_(staffFormValues(existing_)) {
    setObjectName(QStringLiteral("staffForm"));
    const RegionConfig &region = RegionConfig::fromCountry(watcher_->read(::settingsProvider)->country);
    // The form scrolls inside the sheet.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new ScrollPage(nullptr, page_width::kWhole);
    scroll->setPageMargins(QMargins(20, 8, 20, 20));
    outer->addWidget(scroll);
    QVBoxLayout *column = scroll->column();
    column->setSpacing(10);
    addIdentity(column, region);
    addRoles(column);
    addScreenAccess(column);
    addDesignation(column);
    addZonesAndScope(column);
    // Has to come after the four blocks have been added, since it takes them back out of the
    // column.
    shareOnePlace(column, {screensBox_, designationBox_, zonesBox_, scopeBox_});
    // Above the roles: hiding them would move the role chips under the finger.
    keepRoom(pinBox_);
    // These two sit inside pinBox_ and screensBox_ but are hidden on their own, so they need their
    // own kept room; the box's policy covers only the box.
    keepRoom(shiftNote_);
    keepRoom(takingsWarning_);
    addSalary(column, region);
    addActions(column);
    column->addStretch(1);
    // These two calls fill what the add methods left empty: the zone chips, the title, the mobile
    // caption and the screen text. They touch widgets from several blocks, so they come last.
    showZones();
    roleChanged();
}

void StaffFormSheet::addIdentity(QVBoxLayout *column, const RegionConfig &region) {
    title_ = styledLabel(QString(), AppTypography::headingSmall());
    title_->setObjectName(QStringLiteral("staffForm.title"));
    column->addWidget(title_);

    column->addWidget(captionLabel(QStringLiteral("NAME")));
    name_ = new AppTextField(QString(), QStringLiteral("e.g., Ravi"));
    name_->setObjectName(QStringLiteral("staffForm.name"));
    name_->setText(form_.name);
    column->addWidget(name_);

    mobileCaption_ = captionLabel(QString());
    column->addWidget(mobileCaption_);
    // The hint is a sample number of the country's length, nine digits for AE and ten otherwise,
    // while the limit itself comes from the region.
    mobile_ =
        digitsField(QStringLiteral("staffForm.mobile"),
                    region.country == QLatin1String("AE") ? QStringLiteral("501234567") : QStringLiteral("9876543210"),
                    region.mobileDigits);
    mobile_->setKeyboardType(Qt::ImhDialableCharactersOnly);
    mobile_->setText(form_.mobile);
    column->addWidget(mobile_);

    pinBox_ = section(column);
    columnOf(pinBox_)->addWidget(captionLabel(pinCaption(existing_)));
    // Left empty even when editing, as the record holds only a hash. The caption tells the user
    // that blank keeps the existing PIN.
    pin_ = digitsField(QStringLiteral("staffForm.pin"), QStringLiteral("1234"), 4);
    pin_->setKeyboardType(Qt::ImhDigitsOnly);
    pin_->setObscured(true);
    columnOf(pinBox_)->addWidget(pin_);
    shiftNote_ =
        helpText(QStringLiteral("Used to open a cash shift on the till — the Z-report shows who ran the "
                                "shift. (Admin-app login is still phone OTP.)"));
    columnOf(pinBox_)->addWidget(shiftNote_);
}

void StaffFormSheet::addRoles(QVBoxLayout *column) {
    column->addWidget(captionLabel(QStringLiteral("ROLE")));
    auto *roles = new QGridLayout;
    roles->setSpacing(8);
    auto *roleGroup = new QButtonGroup(this);
    // Belongs to the sheet, like the chips it watches, so it lives as long as they do.
    auto *fit = new RoleSegmentsFit(this);
    for (int i = 0; i < 6; ++i) {
        // Three to a row, each a third of the row; its icon and label; filled with the role's
        // colour when picked.
        const RoleLook look = roleLook(kRoles[i]);
        const QString label = StaffRoleExt::label(kRoles[i]).toUpper();
        auto *chip = new Chip(label);
        chip->setObjectName(QStringLiteral("staffForm.role.%1").arg(i));
        // Ignored makes the layout disregard the label's width; together with the equal column
        // stretch below, each chip gets exactly a third, however long its text.
        chip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        QIcon icon;
        icon.addPixmap(Icon::pixmap(look.icon, AppColors::textSecondary(), 18, devicePixelRatioF()), QIcon::Normal, QIcon::Off);
        // The On picture is drawn in the background colour to match the checked text, since the
        // checked chip is filled with the role's colour.
        icon.addPixmap(Icon::pixmap(look.icon, AppColors::background(), 18, devicePixelRatioF()), QIcon::Normal, QIcon::On);
        chip->setIcon(icon);
        chip->setIconSize(QSize(18, 18));
        fit->add(chip, label, icon);
        chip->setStyleSheet(QStringLiteral("Chip { padding: 6px 4px; font-size: 13px; } Chip:checked { background: %1; color: %2; border: 1px solid %1; }")
                                .arg(cssColor(look.colour), cssColor(AppColors::background())));
        // Marks the starting role without running the handler below: idClicked answers clicks
        // only, and the constructor calls roleChanged() itself.
        chip->setChecked(kRoles[i] == form_.role);
        roleGroup->addButton(chip, i);
        roles->addWidget(chip, i / 3, i % 3);
    }
    for (int c = 0; c < 3; ++c) roles->setColumnStretch(c, 1);
    connect(roleGroup, &QButtonGroup::idClicked, this, [this](int id) {
        form_.role = kRoles[id];
        roleChanged();
    });
    column->addLayout(roles);
}

void StaffFormSheet::addScreenAccess(QVBoxLayout *column) {
    screensBox_ = section(column);
    columnOf(screensBox_)->addWidget(captionLabel(QStringLiteral("SCREEN ACCESS")));
    screensText_ = helpText(QString());
    columnOf(screensBox_)->addWidget(screensText_);
    const QStringList screenLabels = {QStringLiteral("Dashboard"), QStringLiteral("Menu"), QStringLiteral("Reports")};
    for (int i = 0; i < 3; ++i) {
        auto *tick = new QCheckBox(screenLabels[i]);
        tick->setObjectName(QStringLiteral("staffForm.screen.") + kScreenKeys[i]);
        // Set before the connection below, so opening the sheet neither reorders allowedScreens
        // nor calls roleChanged() while later blocks are still unbuilt.
        tick->setChecked(form_.allowedScreens.contains(kScreenKeys[i]));
        connect(tick, &QCheckBox::toggled, this, [this, key = kScreenKeys[i]](bool on) {
            // Removing first and then appending keeps the list free of repeats and in ticking
            // order: unticking and reticking "dashboard" in [dashboard, menu] gives [menu,
            // dashboard].
            form_.allowedScreens.removeAll(key);
            if (on) form_.allowedScreens << key;
            // The takings warning depends on the ticks as well as on the role.
            roleChanged();
        });
        columnOf(screensBox_)->addWidget(tick);
    }
    takingsWarning_ =
        helpText(QStringLiteral("Note: Dashboard and Reports show today's takings — a cashier who can "
                                "see them can work out the expected drawer before the blind shift count."));
    takingsWarning_->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::warning().name()));
    takingsWarning_->setObjectName(QStringLiteral("staffForm.takingsWarning"));
    columnOf(screensBox_)->addWidget(takingsWarning_);
}

void StaffFormSheet::addDesignation(QVBoxLayout *column) {
    designationBox_ = section(column);
    columnOf(designationBox_)->addWidget(captionLabel(QStringLiteral("DESIGNATION")));
    designation_ = new AppTextField(QString(), QStringLiteral("e.g. Cleaner"));
    designation_->setObjectName(QStringLiteral("staffForm.designation"));
    designation_->setText(form_.designation);
    columnOf(designationBox_)->addWidget(designation_);
    auto *designationChips = new QGridLayout;
    for (int i = 0; i < kDesignations.size(); ++i) {
        auto *chip = new QPushButton(kDesignations[i]);
        chip->setObjectName(QStringLiteral("staffForm.designation.%1").arg(i));
        chip->setMinimumHeight(44);
        // A chip only fills the text field. The field is what save() reads, so the user can still
        // edit the suggestion.
        connect(chip, &QPushButton::clicked, this, [this, text = kDesignations[i]] { designation_->setText(text); });
        designationChips->addWidget(chip, i / 4, i % 4);
    }
    columnOf(designationBox_)->addLayout(designationChips);
}

void StaffFormSheet::addZonesAndScope(QVBoxLayout *column) {
    zonesBox_ = section(column);
    columnOf(zonesBox_)->addWidget(captionLabel(QStringLiteral("ASSIGNED ZONES")));
    // A container of its own below the caption, so that showZones() can clear and rebuild the
    // chips without touching the caption.
    zonesContent_ = new QWidget;
    auto *zonesColumn = new QVBoxLayout(zonesContent_);
    zonesColumn->setContentsMargins(0, 0, 0, 0);
    columnOf(zonesBox_)->addWidget(zonesContent_);

    scopeBox_ = section(column);
    columnOf(scopeBox_)->addWidget(captionLabel(QStringLiteral("KITCHEN FILTER")));
    auto *scope = new SegmentedSwitch({QStringLiteral("ALL"), QStringLiteral("DINING"), QStringLiteral("PARCEL")});
    scope->setObjectName(QStringLiteral("staffForm.scope"));
    // Index and enum value are cast into each other here and in the handler, so the segments must
    // stand in the order of KitchenScope.
    scope->setCurrentIndex(int(form_.kitchenScope));
    connect(scope, &SegmentedSwitch::currentChanged, this,
            [this](int index) { form_.kitchenScope = static_cast<KitchenScope>(index); });
    columnOf(scopeBox_)->addWidget(scope);
}

void StaffFormSheet::addSalary(QVBoxLayout *column, const RegionConfig &region) {
    column->addWidget(captionLabel(QStringLiteral("SALARY (%1) — optional").arg(region.currencySymbol.trimmed())));
    salary_ = new AppTextField(QString(), QStringLiteral("e.g. 15000"));
    salary_->setObjectName(QStringLiteral("staffForm.salary"));
    salary_->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    salary_->setInputFilter(new MoneyInputFormatter);
    widgets::limitToAmount(salary_, region);
    salary_->setText(form_.salary);
    column->addWidget(salary_);
    column->addWidget(captionLabel(QStringLiteral("SALARY TYPE")));
    auto *salaryType =
        new SegmentedSwitch({QStringLiteral("Daily"), QStringLiteral("Weekly"), QStringLiteral("Monthly")});
    salaryType->setObjectName(QStringLiteral("staffForm.salaryType"));
    // indexOf gives -1 for a type outside the list; max turns that into a valid index, and the
    // next line then shows such a type as Monthly.
    salaryType->setCurrentIndex(std::max(0, int(kSalaryTypes.indexOf(form_.salaryType))));
    if (!kSalaryTypes.contains(form_.salaryType)) salaryType->setCurrentIndex(2);
    connect(salaryType, &SegmentedSwitch::currentChanged, this,
            [this](int index) { form_.salaryType = kSalaryTypes[index]; });
    column->addWidget(salaryType);

    auto *activeColumn = new QVBoxLayout;
    settings::SettingsToggleRow *active =
        settings::addToggleRow(activeColumn, QStringLiteral("staffForm.active"), QStringLiteral("Active"), QString());
    active->setOn(form_.isActive);
    connect(active, &settings::SettingsToggleRow::switched, this, [this](bool on) { form_.isActive = on; });
    column->addLayout(activeColumn);
}

void StaffFormSheet::addActions(QVBoxLayout *column) {
    auto *actions = new QHBoxLayout;
    // delete_ exists only when editing, so code that uses it has to test it for null, as
    // setSaving() does.
    if (existing_) {
        delete_ = AppButton::outlined(QStringLiteral("Delete"), [this] { remove(); });
        delete_->setObjectName(QStringLiteral("staffForm.delete"));
        delete_->setColor(AppColors::error());
        actions->addWidget(delete_, 1);
    }
    save_ = AppButton::primary(existing_ ? QStringLiteral("Save Changes") : QStringLiteral("Add Staff"),
                               [this] { save(); });
    save_->setObjectName(QStringLiteral("staffForm.save"));
    actions->addWidget(save_, 2);
    column->addLayout(actions);
}

// Each opening builds a new sheet, so nothing typed or picked in an earlier one carries over.
void StaffFormSheet::open(QWidget *from, state::ProviderContainer &container, std::optional<StaffMember> existing) {
    openBottomSheet(from, new StaffFormSheet(std::move(existing), container), SheetOptions{.heightShare = 0.95});
}

// Derives every role-dependent text and visibility from form_ afresh, so it can run any number of
// times and in any order of picks. Nothing in form_ is cleared: values of a hidden block return
// when its role is picked again, and staffRecord leaves them out of the record.
void StaffFormSheet::roleChanged() {
    const RegionConfig &region = RegionConfig::fromCountry(watcher_->read(::settingsProvider)->country);
    const StaffRole role = form_.role;
    // The same roles as hasScreenAccess in the form model. A role added to only one of them would
    // show ticks that are not written, or write ticks that are not shown.
    const bool access = role == StaffRole::manager || role == StaffRole::cashier;
    title_->setText(staffFormTitle(existing_.has_value(), role));
    mobileCaption_->setText(mobileCaption(role, region));
    pinBox_->setVisible(role != StaffRole::other);
    shiftNote_->setVisible(access);
    screensBox_->setVisible(access);
    screensText_->setText(QStringLiteral("Cashier and Settings are always available. Tick what else this %1 may open.")
                              .arg(StaffRoleExt::label(role).toLower()));
    takingsWarning_->setVisible(role == StaffRole::cashier &&
                                (form_.allowedScreens.contains(QStringLiteral("dashboard")) ||
                                 form_.allowedScreens.contains(QStringLiteral("reports"))));
    // Each of the four shared blocks has its own roles with no overlap, which shareOnePlace()
    // relies on. A delivery boy shows none of them, and the place stays empty at full height.
    designationBox_->setVisible(role == StaffRole::other);
    zonesBox_->setVisible(role == StaffRole::waiter);
    scopeBox_->setVisible(role == StaffRole::kitchen);
}

void StaffFormSheet::setSaving(bool saving) {
    saving_ = saving;
    save_->setLoading(saving);
    if (delete_) delete_->setEnabled(!saving);
}

void StaffFormSheet::closeSheet() {
    if (Route *route = Route::of(this)) route->close();
}

// Works in a fixed order: copy the typed text into form_, check it, build the record, then start
// the write. A refusal leaves the sheet open with the fields as typed.
void StaffFormSheet::save() {
    if (saving_) return;
    if (!widgets::formInputGood(this)) return;
    form_.name = name_->text();
    form_.mobile = mobile_->text();
    form_.designation = designation_->text();
    form_.salary = salary_->text();
    form_.pin = pin_->text();
    const RegionConfig &region = RegionConfig::fromCountry(watcher_->read(::settingsProvider)->country);
    const std::optional<QString> refusal = staffFormError(form_, existing_.has_value(), region);
    if (refusal) {
        // The PIN is dropped from form_ on both ways out and copied afresh from the field at the
        // next attempt.
        form_.pin.clear();
        settings::showToast(this, *refusal, false);
        return;
    }
    // The clock counts microseconds and the record wants milliseconds. The record must be built
    // before the PIN is cleared below, because staffRecord makes the hash from it.
    StaffMember member = staffRecord(form_, existing_, Clock::instance().nowMicros() / 1000);
    form_.pin.clear();
    setSaving(true);
    // The record is captured by value, as the task goes on after save() has returned.
    widgets::start(this, QStringLiteral("Staff"), [this, member]() -> QCoro::Task<> {
        auto writing = watcher_->read(staffWritesProvider).save(member);
        auto bounded = async::withTimeout(std::move(writing), kWriteLimitMs);
        const std::optional<utils::Result<>> answer = co_await widgets::bound(this, std::move(bounded));
        setSaving(false);
        // There are three outcomes: an empty optional means the limit passed, a false result is a
        // refused write, and a true one is a finished write. Only the refusal keeps the sheet
        // open, so the user can try again.
        if (!answer) {
            settings::showSnack(this, QStringLiteral("Saved locally, will sync when online"));
            closeSheet();
        } else if (!*answer) {
            settings::showToast(this, answer->message(), false);
        } else {
            closeSheet();
        }
    });
}

void StaffFormSheet::remove() {
    if (saving_ || !existing_) return;
    widgets::start(this, QStringLiteral("Staff"), [this]() -> QCoro::Task<> {
        const ConfirmText question{.title = QStringLiteral("Delete %1?").arg(existing_->name),
                                   .message = QStringLiteral("This cannot be undone."),
                                   .confirmLabel = QStringLiteral("Delete"),
                                   .destructive = true};
        auto asking = showConfirmDialog(this, question);
        // Backing out of the question ends the task before setSaving(true), so the buttons were
        // never disabled and need no reset.
        if (!co_await widgets::bound(this, std::move(asking))) co_return;
        setSaving(true);
        const QString notDeleted = QStringLiteral("Could not delete — check connection");
        // Starts as a failure and is replaced only when an answer arrives, so running out of time
        // ends in the same message as a failed delete.
        utils::Result<> deleted = utils::Failure{notDeleted, QStringLiteral("no answer in time")};
        try {
            auto removing = watcher_->read(staffWritesProvider).remove(existing_->id);
            auto bounded = async::withTimeout(std::move(removing), kWriteLimitMs);
            if (auto answer = co_await widgets::bound(this, std::move(bounded))) deleted = std::move(*answer);
        } catch (const widgets::WidgetGone &) {
            throw;
        } catch (...) {
            // The toast shows only the plain sentence; the cause goes to the log.
            deleted = utils::failureOf(notDeleted);
            staffLog(QStringLiteral("delete failed: %1").arg(deleted.failure().cause));
        }
        // Reached after success, failure and timeout alike, so the buttons come back before the
        // sheet closes or the toast appears.
        setSaving(false);
        if (deleted)
            closeSheet();
        else
            settings::showToast(this, deleted.message(), false);
    });
}

void StaffFormSheet::showZones() {
    const std::vector<Zone> zones = watcher_->watch(staffZonesProvider);
    // An unchanged list keeps the present chips, so a notification without new zones does not
    // rebuild them under the user's finger.
    if (shownZones_ == zones) return;
    shownZones_ = zones;
    auto *column = static_cast<QVBoxLayout *>(zonesContent_->layout());
    clearLayout(column);
    // The old label went with the cleared layout. The chips' handler tests this pointer, and with
    // no zones it stays null.
    zoneTip_ = nullptr;
    if (zones.empty()) {
        column->addWidget(helpText(
            QStringLiteral("No zones configured yet. Add zones in Settings → Manage Tables; then assign them here.")));
        return;
    }
    auto *zoneRow = new QGridLayout;
    int i = 0;
    for (const Zone &zone : zones) {
        auto *chip = new Chip(zone.name);
        chip->setObjectName(QStringLiteral("staffForm.zone.") + zone.id);
        // Taken from form_, so the user's picks survive a rebuild when the zone list changes. Set
        // before connecting, so that restoring them does not count as a new pick.
        chip->setChecked(form_.assignedZoneIds.contains(zone.id));
        connect(chip, &QPushButton::toggled, this, [this, id = zone.id](bool on) {
            // The same remove-then-append as for the screen ticks: no repeats, with the latest
            // pick last. The tip then follows the new count, and clearing the last zone brings
            // back the access-to-every-zone text.
            form_.assignedZoneIds.removeAll(id);
            if (on) form_.assignedZoneIds << id;
            if (zoneTip_) zoneTip_->setText(zoneTip(int(form_.assignedZoneIds.size())));
        });
        zoneRow->addWidget(chip, i / 3, i % 3);
        ++i;
    }
    column->addLayout(zoneRow);
    zoneTip_ = helpText(zoneTip(int(form_.assignedZoneIds.size())));
    column->addWidget(zoneTip_);
}

}  // namespace features::staff
