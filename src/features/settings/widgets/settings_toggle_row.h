#pragma once

#include "core/theme/icon.h"
#include "core/widgets/widgets_fwd.h"

#include <QPushButton>
#include <QWidget>

#include <functional>

namespace features::settings {

class SettingsSwitch;

// A switch row of a settings card: an optional icon, the title, the switch at the end and a
// help text under it. `setOn` shows a stored value without reporting it as a change.
class SettingsToggleRow : public QWidget {
    Q_OBJECT
public:
    SettingsToggleRow(const QString &title, const QString &help, QWidget *parent = nullptr);
    SettingsSwitch *toggle() const { return switch_; }
    void setOn(bool on);
    // An icon of the icon set before the title: in the accent while on, muted while off.
    void setIcon(Icon::Name icon, bool on);
    void setHelp(const QString &help);
    void setTitle(const QString &title);

signals:
    // The user turned the switch.
    void switched(bool on);

private:
    QLabel *icon_;
    QLabel *title_;
    QLabel *help_;
    SettingsSwitch *switch_;
};

// Adds a toggle row named `name` (its switch "<name>.switch") to a card's column, after a divider
// when the column holds rows already.
SettingsToggleRow *addToggleRow(QVBoxLayout *column, const QString &name, const QString &title, const QString &help);

// The toggle rows of one card, each named "<screen>.<key>"; turning any of them hands its key
// and the new state to `switched`, for as long as `context` lives.
class ToggleRows {
public:
    ToggleRows(QVBoxLayout *column, QString screen, QObject *context,
               std::function<void(const QString &key, bool on)> switched);
    SettingsToggleRow *add(const QString &key, const QString &title, const QString &help) const;

private:
    QVBoxLayout *column_;
    QString screen_;
    QObject *context_;
    std::function<void(const QString &, bool)> switched_;
};

// A tappable row that leads somewhere: an icon, the title and a chevron, a help text under it.
class SettingsNavRow : public QPushButton {
    Q_OBJECT
public:
    SettingsNavRow(Icon::Name icon, const QString &title, const QString &help = {}, QWidget *parent = nullptr);
    QSize sizeHint() const override;
};

}  // namespace features::settings
