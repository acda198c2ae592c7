/*
 * Stacks three notes and a tab's body in one widget and shows one of them at a time. The
 * constructor builds the pages once; after that show() takes each new state of the staff list,
 * picks the page and hands back the active members only when the body is up. A caller can
 * therefore fill its body from the result and do nothing on nullopt.
 */
#include "features/payroll/staff_gate.h"

#include "core/theme/app_typography.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "features/payroll/payroll_model.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::payroll {

namespace {

// Equal stretches above and below hold the children in the middle of the height.
QWidget *centred(const QString &name, std::initializer_list<QWidget *> children) {
    auto *box = new QWidget;
    box->setObjectName(name);
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    // A text takes the whole width and centres itself, so it wraps where the width runs out.
    for (QWidget *child : children)
        column->addWidget(child, 0, qobject_cast<QLabel *>(child) ? Qt::Alignment() : Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

QLabel *line(const QString &text, const TextStyle &style, bool secondary = false) {
    QLabel *label = wrappedLabel(text, style, secondary ? QStringLiteral("secondary") : QString());
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

StaffGate::StaffGate(const QString &name, QWidget *body, QWidget *parent)
    : QStackedWidget(parent),
      loading_(centred(name + QStringLiteral(".loading"), {new Spinner(28)})),
      error_(centred(name + QStringLiteral(".error"),
                     {line(QStringLiteral("Could not load staff"), AppTypography::bodyLarge(), true)})),
      empty_(centred(name + QStringLiteral(".empty"),
                     {line(QStringLiteral("No staff yet."), AppTypography::headingSmall()),
                      line(QStringLiteral("Add staff in Settings → Manage Staff."), AppTypography::bodyMedium(), true)})),
      body_(body) {
    setObjectName(name);
    addWidget(loading_);
    addWidget(error_);
    addWidget(empty_);
    addWidget(body_);
}

// The order of the checks decides the page: an error wins even if the value still holds an earlier
// list, and a missing value counts as loading.
std::optional<std::vector<StaffMember>> StaffGate::show(const state::AsyncValue<std::vector<StaffMember>> &staff) {
    if (staff.hasError()) {
        setCurrentWidget(error_);
        return std::nullopt;
    }
    const std::vector<StaffMember> *all = staff.valueOrNull();
    if (!all) {
        setCurrentWidget(loading_);
        return std::nullopt;
    }
    // Members who left are dropped first, so a list with only inactive staff ends on the empty
    // note too.
    std::vector<StaffMember> active = activeStaff(*all);
    if (active.empty()) {
        setCurrentWidget(empty_);
        return std::nullopt;
    }
    setCurrentWidget(body_);
    return active;
}

}  // namespace features::payroll
