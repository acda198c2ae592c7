/*
 * Lets staff edit one order line's note as free text or by tapping tags. The text field holds the
 * only copy of the note: a chip tap computes a new text from it with the rules in note_presets and
 * writes it back. Chip states and the counter are then worked out again from that text. Typing
 * passes through limitLength() first, while chip taps go through setNoteText(), which leaves that
 * step out. Callers either open the dialog and keep the pointer, or await the answer with show().
 */
#include "features/waiter/notes/add_note_dialog.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/chips.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_style.h"
#include "features/waiter/notes/note_presets.h"
#include "features/waiter/object_names.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace features::waiter {

// instructions_ holds the list after instructionChips() has dropped blanks and anything that names
// a preset. The loops below must use this member and not the parameter, so that chip i and
// instructions_[i] belong together.
AddNoteDialog::AddNoteDialog(const QStringList &instructions, const std::optional<QString> &note,
                             const QString &itemName)
    : DialogRoute(QString(), true), instructions_(instructionChips(instructions)) {
    setObjectName(names::kAddNote);
    setMaxWidth(460);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(Icon::label(Icon::eventNote, AppColors::neonGreen(), 28), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(styledLabel(QStringLiteral("Add Note"), AppTypography::headingSmall()));
    auto *forItem = new ElidedLabel(QStringLiteral("for ") + itemName);
    applyTextStyle(forItem, AppTypography::bodySmall());
    forItem->setObjectName(names::kAddNoteFor);
    forItem->setProperty("tone", QStringLiteral("muted"));
    titles->addWidget(forItem);
    header->addLayout(titles, 1);
    body()->addLayout(header);

    field_ = new QPlainTextEdit;
    field_->setObjectName(names::kAddNoteField);
    field_->setPlaceholderText(QStringLiteral("Type a custom note or tap presets below"));
    // Tab moves on to the next control instead of putting a tab character into the note.
    field_->setTabChangesFocus(true);
    // The height follows the font: with a line spacing of 18 the field is between 52 and 88 pixels
    // high, then it scrolls.
    const int line = QFontMetrics(field_->font()).lineSpacing();
    field_->setMinimumHeight(line * 2 + 16);
    field_->setMaximumHeight(line * 4 + 16);
    // Set before textChanged is connected, so opening the dialog does not shorten a stored note
    // that is longer than kMaxLength.
    field_->setPlainText(note.value_or(QString()));
    body()->addWidget(field_);
    counter_ = styledLabel(QString(), AppTypography::bodySmall());
    counter_->setObjectName(names::kAddNoteCounter);
    counter_->setProperty("tone", QStringLiteral("muted"));
    body()->addWidget(counter_, 0, Qt::AlignRight);

    body()->addWidget(styledLabel(QStringLiteral("QUICK TAGS"), AppTypography::label()));
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(chips, 6, 6);
    for (int i = 0; i < instructions_.size(); ++i) {
        auto *chip = new Chip(instructions_.at(i));
        chip->setObjectName(names::kAddNoteInstruction + QString::number(i));
        // Copied into the handler, which runs long after this loop has ended.
        const QString instruction = instructions_.at(i);
        connect(chip, &QPushButton::clicked, this,
                [this, instruction] { setNoteText(toggleInstruction(text(), instruction)); });
        flow->addWidget(chip);
        instructionChips_.push_back(chip);
    }
    const auto &presets = notePresets();
    for (std::size_t i = 0; i < presets.size(); ++i) {
        auto *chip = new Chip(presets[i].display());
        chip->setObjectName(names::kAddNotePreset + QString::number(i));
        // Captures the index and looks the preset up again at each tap; notePresets() returns the
        // same static list each time.
        connect(chip, &QPushButton::clicked, this, [this, i] { setNoteText(togglePreset(text(), notePresets()[i])); });
        flow->addWidget(chip);
        presetChips_.push_back(chip);
    }
    body()->addWidget(chips);

    auto *actions = new QHBoxLayout;
    AppButton *cancel = AppButton::outlined(QStringLiteral("Cancel"), [this] { close(); });
    cancel->setObjectName(names::kAddNoteCancel);
    // An empty text is still a valid answer here, so show() returns an empty string, which differs
    // from the nothing that Cancel gives.
    AppButton *ok = AppButton::primary(QStringLiteral("OK"), [this] { close(text().trimmed()); });
    ok->setButtonIcon(Icon::icon(Icon::check, AppColors::background(), 20));
    ok->setObjectName(names::kAddNoteOk);
    actions->addWidget(cancel, 1);
    actions->addWidget(ok, 2);
    body()->addLayout(actions);

    connect(field_, &QPlainTextEdit::textChanged, this, [this] {
        // The cut comes first, so the counter and the chips describe the text that is really kept.
        limitLength();
        refreshChips();
    });
    // The starting text was set before the connection existed, so the first chip states and count
    // are worked out by hand.
    refreshChips();
}

QString AddNoteDialog::text() const {
    return field_->toPlainText();
}

void AddNoteDialog::showEvent(QShowEvent *event) {
    DialogRoute::showEvent(event);
    // Focus is asked for on the next event loop turn, after the show event has been handled. The
    // guarded pointer covers a field that is deleted before then.
    QTimer::singleShot(0, field_, [field = QPointer<QPlainTextEdit>(field_)] {
        if (field) field->setFocus();
    });
}

// Chip taps go around the typing limit: their tokens are kept whole.
void AddNoteDialog::setNoteText(const QString &text) {
    {
        // With signals on, textChanged would run limitLength() and could cut the token just added.
        // Blocking it also skips the refresh, hence the explicit call at the end.
        const QSignalBlocker block(field_);
        field_->setPlainText(text);
    }
    // setPlainText() puts the cursor at the start; moving it to the end lets typing go on after
    // the new token.
    QTextCursor cursor = field_->textCursor();
    cursor.movePosition(QTextCursor::End);
    field_->setTextCursor(cursor);
    refreshChips();
}

// Keeps the first kMaxLength units of the text, so of 185 the last five go, wherever the typing
// took place. QString counts UTF-16 units, in which an emoji such as 🔥 takes two.
void AddNoteDialog::limitLength() {
    const QString current = text();
    if (current.size() <= kMaxLength) return;
    // Stops setPlainText() from entering the textChanged handler again. That handler calls
    // refreshChips() itself once this method returns.
    const QSignalBlocker block(field_);
    field_->setPlainText(current.left(kMaxLength));
    QTextCursor cursor = field_->textCursor();
    cursor.movePosition(QTextCursor::End);
    field_->setTextCursor(cursor);
}

// Works from the text alone and not from past taps, so typing "no onion" by hand also checks the
// matching chip. The count can read above the limit after chip taps.
void AddNoteDialog::refreshChips() {
    const QString current = text();
    counter_->setText(QStringLiteral("%1/%2").arg(current.size()).arg(kMaxLength));
    for (std::size_t i = 0; i < instructionChips_.size(); ++i)
        instructionChips_[i]->setChecked(instructionActive(current, instructions_.at(int(i))));
    const auto &presets = notePresets();
    // presetChips_ was filled in the order of notePresets(), so one index serves both lists.
    for (std::size_t i = 0; i < presetChips_.size(); ++i) {
        const bool active = presetActive(current, presets[i]);
        presetChips_[i]->setChecked(active);
        presetChips_[i]->setIcon(active ? Icon::icon(Icon::check, AppColors::textPrimary(), 16) : QIcon());
    }
}

AddNoteDialog *AddNoteDialog::open(QWidget *from, const QStringList &instructions, const std::optional<QString> &note,
                                   const QString &itemName) {
    auto *dialog = new AddNoteDialog(instructions, note, itemName);
    OverlayHost::of(from)->push(dialog);
    return dialog;
}

// The arguments are taken by value because a coroutine keeps copies in its own frame, while
// references could dangle across the wait.
QCoro::Task<std::optional<QString>> AddNoteDialog::show(QWidget *from, QStringList instructions,
                                                        std::optional<QString> note, QString itemName) {
    AddNoteDialog *dialog = open(from, instructions, note, itemName);
    RouteResult answer = dialog->result();
    const QVariant value = co_await answer;
    // Tells a dismissed dialog from an emptied note: no value means leave the note alone, an empty
    // string means it was cleared.
    if (!value.isValid()) co_return std::nullopt;
    co_return value.toString();
}

}  // namespace features::waiter
