#pragma once

// Names typed the way a phone keyboard set to capitalise words types them, also on a desktop
// keyboard: "ravi kumar" becomes "Ravi Kumar" as it is typed.

#include "core/widgets/widgets_fwd.h"

#include <QString>

// Each letter that starts a word (the first, or one after a blank) in capitals; the rest as typed.
QString capitalisedWords(const QString &text);
// Capitalises the words of what the person types into `edit`, keeping the cursor in place; text
// set by the program is left as it is.
void capitaliseWordsAsTyped(QLineEdit *edit);
