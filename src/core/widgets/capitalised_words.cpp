/*
 * Raises the first letter of each word while the person types, by rewriting the field after an
 * edit. The rewrite uses setText(), which does not emit textEdited, so the handler does not call
 * itself.
 */
#include "core/widgets/capitalised_words.h"

#include <QLineEdit>

QString capitalisedWords(const QString &text) {
    QString shaped = text;
    for (qsizetype i = 0; i < shaped.size(); ++i)
        if ((i == 0 || shaped.at(i - 1).isSpace()) && shaped.at(i).isLower()) shaped[i] = shaped.at(i).toUpper();
    return shaped;
}

void capitaliseWordsAsTyped(QLineEdit *edit) {
    // The on-screen keyboard must not capitalise on its own as well.
    edit->setInputMethodHints(edit->inputMethodHints() | Qt::ImhNoAutoUppercase);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString shaped = capitalisedWords(text);
        if (shaped == text) return;
        // setText() moves the cursor to the end. Letters are replaced one for one, so the saved
        // position still fits.
        const int cursor = edit->cursorPosition();
        edit->setText(shaped);
        edit->setCursorPosition(cursor);
    });
}
