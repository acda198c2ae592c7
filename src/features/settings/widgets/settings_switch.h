#pragma once

#include <QAbstractButton>

namespace features::settings {

// An on/off switch: a rounded track in the accent colour when on, grey when off, with its knob.
// `toggled(bool)` reports a change by the user or by setChecked.
class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {52, 44}; }  // the track 44x20 inside a finger's target

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A titled row with a switch at the right and a help text under it; the switch is named `name`.
struct SwitchRow {
    QWidget *row;
    SettingsSwitch *toggle;
};
SwitchRow switchRow(const QString &title, const QString &help, const QString &name);

}  // namespace features::settings
