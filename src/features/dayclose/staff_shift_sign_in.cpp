/*
 * Lets the person opening a shift pick a chip, and turns that pick, plus a PIN for staff, into a
 * signed-in state. The picks and the PIN field change the selection, setSignIn() stores the
 * outcome and tells the owner, and showSelection() redraws from the stored selection. Roster
 * changes arrive through refresh(), which remakes the chips without touching the sign-in state.
 * The owner choice needs no PIN here and is reported as signed in with no staff member.
 */
#include "features/dayclose/staff_shift_sign_in.h"

#include "core/region/region_config.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/chips.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/text_style.h"
#include "features/auth/staff_roster.h"
#include "features/dayclose/object_names.h"
#include "features/settings/region_provider.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace features::dayclose {

StaffShiftSignIn::StaffShiftSignIn(OnChange onChange, state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent), onChange_(std::move(onChange)) {
    setObjectName(names::kSignIn);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    title_ = styledLabel(whoOpensText(*container.read(regionProvider)), AppTypography::label());
    column->addWidget(title_);
    chips_ = new QWidget;
    chipFlow_ = new FlowLayout(chips_, 8, 8);
    column->addWidget(chips_);

    pinLabel_ = styledLabel(QString(), AppTypography::label());
    column->addWidget(pinLabel_);
    pin_ = new AppTextField(QString(), QStringLiteral("4-digit PIN"));
    pin_->setObjectName(names::kSignInPin);
    pin_->setInputFilter(new DigitsOnlyValidator(4));
    pin_->field()->setMaxLength(4);
    pin_->setObscured(true);
    pin_->setKeyboardType(Qt::ImhDigitsOnly);
    verifiedMark_ = Icon::label(Icon::checkCircle, AppColors::neonGreen(), 22);
    verifiedMark_->setObjectName(names::kSignInVerified);
    pin_->setSuffix(verifiedMark_);
    connect(pin_, &AppTextField::textChanged, this, [this](const QString &text) { pinChanged(text); });
    column->addWidget(pin_);

    noPin_ = styledLabel(QString(), AppTypography::bodySmall());
    noPin_->setObjectName(names::kSignInNoPin);
    noPin_->setWordWrap(true);
    noPin_->setProperty("tone", QStringLiteral("error"));
    column->addWidget(noPin_);

    // Has to follow the creation of all the widgets, because refresh() and showSelection() use
    // them without null checks. It also hides the PIN row and the no-PIN note while nobody is
    // picked.
    watcher_->rebuild();
}

void StaffShiftSignIn::refresh() {
    title_->setText(whoOpensText(*watcher_->watch(regionProvider)));
    const auto &roster = watcher_->watch(staffRosterProvider);
    // With no roster value yet the list is empty, which leaves the owner chip as the only choice.
    const std::vector<StaffMember> candidates =
        shiftCandidates(roster.latestOrNull() ? *roster.latestOrNull() : std::vector<StaffMember>{});
    // The chips are made again only when the roster's candidates change; the pick is shown in place.
    if (shownCandidates_ && *shownCandidates_ == candidates) {
        showSelection();
        return;
    }
    // shownCandidates_ starts unset, not empty, so the first refresh gets this far even with an
    // empty roster and the owner chip is made.
    shownCandidates_ = candidates;
    // takeAt() gives up ownership of the layout item, and deleting the item doesn't delete its
    // widget, so both are deleted here.
    while (QLayoutItem *item = chipFlow_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto *owner = new Chip(QStringLiteral("Owner / Admin"));
    owner->setIcon(Icon::icon(Icon::shield, AppColors::textSecondary(), 18));
    owner->setObjectName(names::kSignInOwner);
    connect(owner, &QPushButton::clicked, this, [this] { pickOwner(); });
    chipFlow_->addWidget(owner);
    for (const StaffMember &m : candidates) {
        auto *chip = new Chip(m.name);
        chip->setIcon(Icon::icon(Icon::person, AppColors::textSecondary(), 18));
        chip->setObjectName(names::signInStaff(m.id));
        // The member is captured by value, because `candidates` is gone by the time the chip is
        // clicked.
        connect(chip, &QPushButton::clicked, this, [this, m] { pickMember(m); });
        chipFlow_->addWidget(chip);
    }
    showSelection();
}

void StaffShiftSignIn::pickOwner() {
    selectedId_ = kOwnerChoice;
    // The pick is dropped before the field is cleared, so a text change from the clearing stops at
    // the first check in pinChanged() and can't report a sign-out just before the sign-in below.
    picked_.reset();
    verified_ = false;
    pin_->setText(QString());
    showSelection();
    setSignIn(true, std::nullopt);
}

void StaffShiftSignIn::pickMember(const StaffMember &member) {
    selectedId_ = member.id;
    picked_ = member;
    // Reset before the field is cleared, so that the empty text is no change for pinChanged().
    // Picking a member, even the same one again, ends any earlier sign-in until the PIN is typed.
    verified_ = false;
    pin_->setText(QString());
    showSelection();
    setSignIn(false, std::nullopt);
}

void StaffShiftSignIn::pinChanged(const QString &text) {
    if (!picked_) return;
    // A member without a stored PIN hash can't sign in, whatever is typed.
    const bool ok = !picked_->pinHash.isEmpty() && picked_->verifyPin(text.trimmed());
    // Only a change of outcome goes further. While a PIN is typed, the first three digits leave it
    // at false and report nothing; the matching fourth signs in, and deleting a digit signs out
    // again.
    if (ok == verified_) return;
    verified_ = ok;
    verifiedMark_->setVisible(ok);
    setSignIn(ok, ok ? std::optional<StaffSignIn>(
                           StaffSignIn{picked_->id, picked_->name, StaffRoleExt::storageValue(picked_->role)})
                     : std::nullopt);
}

// The new values are stored before onChange_() runs, because the owner reads them back through
// signedIn() and staff(). Equal values return early, so clicking the owner chip twice reports
// once.
void StaffShiftSignIn::setSignIn(bool signedIn, std::optional<StaffSignIn> staff) {
    if (signedIn == signedIn_ && staff == staff_) return;
    signedIn_ = signedIn;
    staff_ = std::move(staff);
    onChange_();
}

void StaffShiftSignIn::showSelection() {
    // Chips are matched by object name, so the marking also works on chips that refresh() has just
    // made.
    for (int i = 0; i < chipFlow_->count(); ++i) {
        auto *chip = qobject_cast<Chip *>(chipFlow_->itemAt(i)->widget());
        if (!chip) continue;
        const bool owner = chip->objectName() == names::kSignInOwner;
        chip->setChecked(owner ? selectedId_ == kOwnerChoice
                               : picked_ && chip->objectName() == names::signInStaff(picked_->id));
    }
    // The PIN field and the no-PIN note exclude each other, and both stay hidden for the owner or
    // when nobody is picked.
    const bool hasPin = picked_ && !picked_->pinHash.isEmpty();
    pin_->setVisible(hasPin);
    pinLabel_->setVisible(hasPin);
    if (hasPin) pinLabel_->setText(QStringLiteral("PIN for %1").arg(picked_->name));
    verifiedMark_->setVisible(verified_);
    noPin_->setVisible(picked_ && !hasPin);
    if (picked_ && !hasPin) noPin_->setText(noPinText(picked_->name));
}

}  // namespace features::dayclose
