/*
 * Builds the rows of a settings column: one with a switch, an optional icon and a help text, and
 * one that is a single wide button. A user's click goes from the switch through the row's
 * `switched` signal to the callback given to ToggleRows, which adds the row's key. State set from
 * code through setOn takes no part in that path, so showing a stored value does not report it as a
 * change.
 */
#include "features/settings/widgets/settings_toggle_row.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/text_style.h"
#include "features/settings/settings_page.h"
#include "features/settings/widgets/settings_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::settings {

namespace {
constexpr int kIconSide = 24;

// Holds size and colour together, because setStyleSheet replaces the label's whole sheet.
QString iconSheet(const QColor &colour) {
    return QStringLiteral("QLabel { %1 color: %2; background: transparent; }")
        .arg(Icon::css(kIconSide), cssColor(colour));
}
}  // namespace

SettingsToggleRow::SettingsToggleRow(const QString &title, const QString &help, QWidget *parent)
    : QWidget(parent),
      icon_(Icon::label(Icon::circle, AppColors::textMuted(), kIconSide)),
      title_(styledLabel(title, AppTypography::bodyLarge())),
      help_(helpText(help)),
      switch_(new SettingsSwitch) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(4);
    auto *row = new QHBoxLayout;
    // Hidden explicitly, so showing the row leaves it hidden until setIcon is called.
    icon_->hide();
    row->addWidget(icon_);
    title_->setWordWrap(true);
    row->addWidget(title_, 1);
    row->addWidget(switch_);
    column->addLayout(row);
    help_->setVisible(!help.isEmpty());
    column->addWidget(help_);
    // `clicked` comes from user action and not from setChecked, unlike `toggled`, so setOn cannot
    // echo back through `switched`.
    connect(switch_, &QAbstractButton::clicked, this, [this](bool on) { emit switched(on); });
}

void SettingsToggleRow::setOn(bool on) {
    // Also silences the switch's own `toggled` for anyone connected to it directly.
    const QSignalBlocker quiet(switch_);
    switch_->setChecked(on);
    switch_->update();
}

void SettingsToggleRow::setIcon(Icon::Name icon, bool on) {
    icon_->setText(Icon::glyph(icon));
    icon_->setStyleSheet(iconSheet(on ? AppColors::neonGreen() : AppColors::textMuted()));
    icon_->show();
}

void SettingsToggleRow::setHelp(const QString &help) {
    help_->setText(help);
    // An empty help hides the label, so it takes no height or spacing.
    help_->setVisible(!help.isEmpty());
}

void SettingsToggleRow::setTitle(const QString &title) {
    title_->setText(title);
}

SettingsToggleRow *addToggleRow(QVBoxLayout *column, const QString &name, const QString &title, const QString &help) {
    auto *row = new SettingsToggleRow(title, help);
    row->setObjectName(name);
    row->toggle()->setObjectName(name + QStringLiteral(".switch"));
    // The line goes before the new row, so the first row in an empty column has none.
    if (!column->isEmpty()) column->addWidget(dividerLine());
    column->addWidget(row);
    return row;
}

ToggleRows::ToggleRows(QVBoxLayout *column, QString screen, QObject *context,
                       std::function<void(const QString &key, bool on)> switched)
    : column_(column), screen_(std::move(screen)), context_(context), switched_(std::move(switched)) {}

// With screen "a" and key "b" the row is named "a.b" and its switch "a.b.switch".
SettingsToggleRow *ToggleRows::add(const QString &key, const QString &title, const QString &help) const {
    SettingsToggleRow *row = addToggleRow(column_, screen_ + QLatin1Char('.') + key, title, help);
    // The lambda copies the callback and key, so rows keep working after this ToggleRows is gone;
    // the connection ends with `context_`.
    QObject::connect(row, &SettingsToggleRow::switched, context_,
                     [switched = switched_, key](bool on) { switched(key, on); });
    return row;
}

SettingsNavRow::SettingsNavRow(Icon::Name icon, const QString &title, const QString &help, QWidget *parent)
    : QPushButton(parent) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(48);
    setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; background: transparent; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->addWidget(Icon::label(icon, AppColors::textSecondary(), kIconSide));
    row->addWidget(styledLabel(title, AppTypography::bodyLarge()), 1);
    row->addWidget(Icon::label(Icon::chevronRight, AppColors::textMuted(), kIconSide));
    column->addLayout(row);
    if (!help.isEmpty()) column->addWidget(helpText(help));
    // Lets clicks on the labels reach the button beneath. It must run last: the labels in `row`
    // become children only at addLayout, and later ones would be missed.
    for (QWidget *child : findChildren<QWidget *>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// QPushButton measures its own text and icon, which are unset here, so the size comes from the
// layout.
QSize SettingsNavRow::sizeHint() const {
    return layout()->sizeHint();
}

}  // namespace features::settings
