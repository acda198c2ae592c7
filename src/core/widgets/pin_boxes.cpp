/*
 * Makes a row of one-character line edits act as a single code. An event filter sees key presses
 * before the boxes do and handles digits, Backspace, paste and the arrows itself; setCode and
 * paste share fillFrom. Those edits end in changed, which sends the signals. The code is not
 * stored apart but read from the boxes each time.
 */
#include "core/widgets/pin_boxes.h"

#include "core/widgets/money_input_formatter.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

PinBoxes::PinBoxes(int length, bool masked, QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    for (int i = 0; i < length; ++i) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("pinBoxes.box%1").arg(i));
        box->setMaxLength(1);
        box->setValidator(new DigitsOnlyValidator(1, box));
        box->setAlignment(Qt::AlignCenter);
        box->setFixedSize(52, 60);
        // The context menu and drops could put text into a box without a key press, so the filter
        // would miss it and no signal would follow.
        box->setContextMenuPolicy(Qt::NoContextMenu);
        box->setAcceptDrops(false);
        if (masked) box->setEchoMode(QLineEdit::Password);
        box->installEventFilter(this);
        boxes_.push_back(box);
        row->addWidget(box);
    }
    row->addStretch(1);
}

QString PinBoxes::code() const {
    QString code;
    // An empty box adds nothing, so gaps close up: 1, empty, 3 gives "13". text() returns the real
    // digits of masked boxes too.
    for (QLineEdit *box : boxes_) code += box->text();
    return code;
}

void PinBoxes::setCode(const QString &code) {
    // fillFrom leaves the boxes past its text as they are; without this, "12" set over "9876"
    // would give "1276".
    for (QLineEdit *box : boxes_) box->clear();
    fillFrom(0, code);
}

// Goes through fillFrom with no text, so it also moves the focus to the first box and emits
// codeChanged.
void PinBoxes::clear() {
    setCode(QString());
}

void PinBoxes::focusFirstEmpty() {
    for (QLineEdit *box : boxes_) {
        if (box->text().isEmpty()) {
            box->setFocus();
            return;
        }
    }
    // With every box filled the cursor goes to the last one, where Backspace can start deleting.
    if (!boxes_.empty()) boxes_.back()->setFocus();
}

// With four boxes, fillFrom(1, "4-56") puts 4, 5 and 6 into boxes 1 to 3 and leaves the focus on
// the last. Digits beyond the last box are dropped, and the signals go out once for the whole
// text, not per digit.
void PinBoxes::fillFrom(int index, const QString &text) {
    int at = index;
    for (QChar ch : text) {
        if (at >= length()) break;
        if (!DigitsOnlyValidator::isDigits(QString(ch))) continue;
        boxes_[size_t(at++)]->setText(QString(ch));
    }
    if (at < length()) boxes_[size_t(std::max(at, 0))]->setFocus();
    else if (!boxes_.empty()) boxes_.back()->setFocus();
    changed();
}

void PinBoxes::changed() {
    const QString now = code();
    emit codeChanged(now);
    // A box holds one character at most, so the sizes match only when none is empty. Any further
    // change that leaves the row full, such as retyping a digit, emits completed again.
    if (now.size() == length()) emit completed(now);
}

bool PinBoxes::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto *box = qobject_cast<QLineEdit *>(watched);
    const auto it = std::find(boxes_.begin(), boxes_.end(), box);
    if (it == boxes_.end()) return false;
    const int index = int(it - boxes_.begin());
    auto *key = static_cast<QKeyEvent *>(event);

    if (key->matches(QKeySequence::Paste)) {
        fillFrom(index, QApplication::clipboard()->text());
        // Returning true keeps the event from the line edit, which would otherwise paste a second
        // time.
        return true;
    }
    if (key->key() == Qt::Key_Backspace) {
        if (box->text().isEmpty() && index > 0) {
            boxes_[size_t(index - 1)]->clear();
            boxes_[size_t(index - 1)]->setFocus();
        } else {
            box->clear();
        }
        changed();
        return true;
    }
    if (key->key() == Qt::Key_Left && index > 0) {
        boxes_[size_t(index - 1)]->setFocus();
        return true;
    }
    if (key->key() == Qt::Key_Right && index + 1 < length()) {
        boxes_[size_t(index + 1)]->setFocus();
        return true;
    }
    const QString text = key->text();
    if (text.size() == 1 && text[0].isPrint()) {
        // A digit fills this box and moves on; anything else (Arabic-Indic digits too) is dropped.
        if (DigitsOnlyValidator::isDigits(text)) {
            box->setText(text);
            if (index + 1 < length()) boxes_[size_t(index + 1)]->setFocus();
            changed();
        }
        return true;
    }
    // Tab, Enter and an arrow at the end of the row, among others, go on to the line edit as
    // usual.
    return false;
}
