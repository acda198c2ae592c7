/*
 * Builds the staff list page from a loading, an error and an empty block, with a column of member
 * cards below them. The constructor makes the three blocks up front, and refresh() then reads the
 * member list and the zones, shows at most one block and hands the rows to the keyed cards.
 * Loading goes before an error, and an error before an empty list. A tap on a card or on the add
 * button opens the staff form; the page writes no staff data itself, so a change shows up through
 * the watched list.
 */
#include "features/staff/staff_management_screen.h"

#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "features/settings/settings_page.h"
#include "features/staff/staff_card.h"
#include "features/staff/staff_form_sheet.h"
#include "features/staff/staff_log.h"
#include "features/staff/staff_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::staff {

namespace {

// Equal stretches above and below hold the child in the vertical middle. The name goes on the
// outer box, which is also what refresh() shows and hides.
QWidget *centred(QWidget *child, const QString &name) {
    auto *box = new QWidget;
    box->setObjectName(name);
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(child, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

// One colour serves both parts: the text takes it as it is, the background takes it with alpha 36
// of 255, about 14 %. HexArgb writes the alpha first, so the background reads "#24" followed by
// the six digits of the colour.
QLabel *badge(const QString &text, const QColor &colour) {
    QLabel *label = styledLabel(text, AppTypography::label());
    label->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 2px 6px;")
            .arg(colour.name(), QColor(colour.red(), colour.green(), colour.blue(), 36).name(QColor::HexArgb)));
    return label;
}

// The card is a snapshot: its texts are worked out here once from the member and the zones, so a
// change in either needs a new card. The tap handler keeps a copy of the member but a reference to
// the container, which must outlive the card.
QWidget *card(const StaffMember &member, const std::vector<Zone> &zones, state::ProviderContainer &container) {
    const StaffCardLines lines = staffCardLines(member, zones);
    const QColor colour = lines.kitchen ? AppColors::kitchenOrange() : AppColors::neonGreen();
    auto *box = new AppCard;
    box->setObjectName(QStringLiteral("staffList.card.") + member.id);
    box->setOnTap([member, box, &container] { StaffFormSheet::open(box, container, member); });
    auto *row = new QHBoxLayout;
    // An inactive member gets a muted avatar, while the badge below keeps the kitchen or staff
    // colour.
    const QColor avatarColour = member.isActive ? colour : AppColors::textMuted();
    QLabel *avatar = Icon::label(lines.kitchen ? Icon::localFireDepartment : Icon::person, avatarColour, 22);
    avatar->setFixedSize(40, 40);
    // Setting a style sheet replaces the label's earlier one, so the icon's own rules go in again
    // at the same size, 22. The radius of 20 is half of the fixed 40, which makes the square a
    // circle.
    avatar->setStyleSheet(QStringLiteral("QLabel { %1 color: %2; background: %3; border-radius: 20px; }")
                              .arg(Icon::css(22), cssColor(avatarColour), cssColor(tinted(avatarColour, 40))));
    row->addWidget(avatar);
    auto *text = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    top->addWidget(styledLabel(lines.name, AppTypography::bodyLarge()));
    top->addWidget(badge(lines.badge, colour));
    top->addStretch(1);
    text->addLayout(top);
    QLabel *second = settings::helpText(lines.second);
    second->setObjectName(QStringLiteral("staffList.card.") + member.id + QStringLiteral(".second"));
    text->addWidget(second);
    // Without zones no row is added, so the card has no empty gap under the second line.
    if (!lines.zones.isEmpty()) {
        auto *zoneRow = new QHBoxLayout;
        for (const QString &zone : lines.zones) zoneRow->addWidget(badge(zone, AppColors::secondary()));
        zoneRow->addStretch(1);
        text->addLayout(zoneRow);
    }
    row->addLayout(text, 1);
    row->addWidget(Icon::label(Icon::edit, AppColors::textSecondary(), 22));
    // QLayout itself has no addLayout(), hence the cast. It is unchecked: AppCard has to keep a
    // QVBoxLayout as its layout.
    static_cast<QVBoxLayout *>(box->layout())->addLayout(row);
    return box;
}

// Returns the finished block and hands its detail label out through `text`, which must not be
// null. The label starts empty; refresh() fills it when the list fails.
QWidget *errorNote(QLabel **text) {
    auto *error = new QWidget;
    auto *column = new QVBoxLayout(error);
    column->addWidget(Icon::label(Icon::warning, AppColors::error(), 32), 0, Qt::AlignHCenter);
    QLabel *title = styledLabel(QStringLiteral("Could not load staff list"), AppTypography::headingSmall());
    title->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::error().name()));
    column->addWidget(title, 0, Qt::AlignHCenter);
    *text = settings::helpText(QString());
    column->addWidget(*text, 0, Qt::AlignHCenter);
    return centred(error, QStringLiteral("staffList.error"));
}

QWidget *emptyNote() {
    auto *empty = new QWidget;
    auto *column = new QVBoxLayout(empty);
    // A circular badge with a group icon.
    QLabel *icon = Icon::label(Icon::group, AppColors::neonGreen(), 28);
    icon->setFixedSize(56, 56);
    icon->setStyleSheet(QStringLiteral("QLabel { %1 color: %2; background: %3; border-radius: 28px; }")
                            .arg(Icon::css(28), cssColor(AppColors::neonGreen()), cssColor(tinted(AppColors::neonGreen(), 30))));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(styledLabel(QStringLiteral("No Staff Yet"), AppTypography::headingSmall()), 0, Qt::AlignHCenter);
    QLabel *hint = settings::helpText(QStringLiteral("Tap \"Add Staff\" to create your first staff"));
    // A wrapping label placed with an alignment gets just its hinted width and could break this
    // short sentence over several lines.
    hint->setWordWrap(false);
    column->addWidget(hint, 0, Qt::AlignHCenter);
    return centred(empty, QStringLiteral("staffList.empty"));
}

}  // namespace

StaffManagementScreen::StaffManagementScreen(state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent), list_(new QVBoxLayout) {
    setObjectName(QStringLiteral("staffList"));
    auto *page = settings::installPage(this, QStringLiteral("Staff Management"));
    auto *add = AppButton::primary(QStringLiteral("＋  Add Staff"),
                                   [this] { StaffFormSheet::open(this, watcher_->container(), std::nullopt); });
    add->setObjectName(QStringLiteral("staffList.add"));
    page->addAction(add);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(10);
    // The three state blocks come before list_ in the column, so a visible one stands where the
    // first card would.
    page->column()->addWidget(loading_ = centred(new Spinner(28), QStringLiteral("staffList.loading")));
    page->column()->addWidget(error_ = errorNote(&errorText_));
    page->column()->addWidget(empty_ = emptyNote());
    page->column()->addLayout(list_);
    page->column()->addStretch(1);
    // Turns one row value into its widget. The pair holds the member first and the zones second,
    // as refresh() packs them.
    cards_ = std::make_unique<widgets::KeyedRows<QString, ShownMember>>(
        list_, [this](const ShownMember &shown) { return card(shown.first, shown.second, watcher_->container()); });
    // Has to stay last: refresh() uses the three blocks, errorText_ and cards_ without checking
    // them for null.
    watcher_->rebuild();
}

StaffManagementScreen::~StaffManagementScreen() = default;

void StaffManagementScreen::refresh() {
    const state::AsyncValue<std::vector<StaffMember>> &staff = watcher_->watch(staffListProvider);
    const std::vector<Zone> zones = watcher_->watch(staffZonesProvider);
    // The value is read further down just when this holds, so neither a loading nor a failed list
    // reaches staff.value().
    const bool listed = !staff.isLoading() && !staff.hasError();
    loading_->setVisible(staff.isLoading());
    error_->setVisible(!staff.isLoading() && staff.hasError());
    // The cause goes to the log, and the page shows a fixed hint in its place.
    if (!staff.isLoading() && staff.hasError()) {
        staffLog(QStringLiteral("staff list failed: %1").arg(staff.errorText()));
        errorText_->setText(QStringLiteral("Check the connection and try again."));
    }
    empty_->setVisible(listed && staff.value().empty());
    // Stays empty while the list loads or after it failed, so the sync leaves no old cards beside
    // the spinner or the error. Each row carries the zones too: with three members, one renamed
    // zone changes three rows although no member changed.
    std::vector<std::pair<QString, ShownMember>> rows;
    if (listed)
        for (const StaffMember &member : staff.value()) rows.push_back({member.id, {member, zones}});
    cards_->sync(rows);
}

}  // namespace features::staff
