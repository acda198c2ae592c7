#pragma once

#include <QString>

class QPlainTextEdit;
class QWidget;

namespace features::store {

// A filled text box of `lines` lines with a hint (the buy sheet's address, the maker's
// description).
QPlainTextEdit *multiLineField(const QString &hint, int lines, QWidget *parent);

}  // namespace features::store
