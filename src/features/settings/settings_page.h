#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QWidget>

namespace features::settings {

// The frame of a settings page: a bar with the title and its actions at the right, and a
// scrolling page column under it that the page fills.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(const QString &title, QWidget *parent = nullptr);
    QVBoxLayout *column() const { return column_; }
    void addAction(QWidget *action);
    QLabel *titleLabel() const { return title_; }

private:
    QLabel *title_;
    QHBoxLayout *actions_;
    QVBoxLayout *column_;
};

// Makes the page frame the whole content of `screen`.
SettingsPage *installPage(QWidget *screen, const QString &title);
// Closes the page (the route) holding `widget`, when it is shown in one.
void closePage(QWidget *widget);
// Secondary body text that wraps.
QLabel *helpText(const QString &text);

}  // namespace features::settings
