#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

namespace features::help {

// Fills `page` with its bar and a scrolling column; returns the column's layout.
QVBoxLayout *scrollingPage(QWidget *page, const QString &title, const QString &name);

}  // namespace features::help
