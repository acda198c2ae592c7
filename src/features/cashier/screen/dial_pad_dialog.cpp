/*
 * Shows the dial pad for one item and hands back a quantity, a parcel count and a note. Pad
 * buttons and keyboard keys both go through press(), which changes the DialPadEntry and then calls
 * refresh() to write the entry, summary and button texts anew. Adding closes the dialog with a
 * DialPadAnswer. ask() wraps the whole exchange for a coroutine: it opens the dialog, waits for
 * the result and gives nullopt when there was no add.
 */
#include "features/cashier/screen/dial_pad_dialog.h"

#include "core/region/region_config.h"
#include "core/sound/haptics.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/cashier/screen/object_names.h"
#include "features/waiter/notes/add_note_dialog.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace features::cashier {

namespace {
constexpr int kKeyGap = 6;
const QColor kOrange = AppColors::orange();
}  // namespace

// entry_ is built from setup_, not from the moved-from parameter, so setup_ must stay declared
// before it. The region is held by reference and must outlive the dialog.
DialPadDialog::DialPadDialog(Setup setup, const RegionConfig &region)
    : DialogRoute(QString(), true), setup_(std::move(setup)), region_(region), entry_(setup_.unitValue) {
    setObjectName(names::kDialPad);
    titleLabel()->hide();

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(styledLabel(setup_.emoji, AppTypography::headingLarge()));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    TextStyle bold = AppTypography::bodyLarge();
    bold.weight = 700;
    // The label is made empty first, so that the title is cut to 220 pixels as measured in the
    // label's own font.
    QLabel *name = styledLabel(QString(), bold);
    name->setText(QFontMetrics(name->font()).elidedText(setup_.title, Qt::ElideRight, 220));
    texts->addWidget(name);
    QLabel *unit = styledLabel(region_.money(setup_.unitValue).trimmed(), AppTypography::priceSmall());
    unit->setProperty("tone", QStringLiteral("accent"));
    texts->addWidget(unit);
    header->addLayout(texts, 1);
    body()->addLayout(header);

    noteButton_ = AppButton::outlined(QStringLiteral("Add note"), [this] { editNote(); });
    noteButton_->setObjectName(names::kDialPadNote);
    noteButton_->setFillWidth();
    body()->addWidget(noteButton_);

    entryText_ = styledLabel(QString(), AppTypography::priceLarge());
    entryText_->setObjectName(names::kDialPadEntry);
    entryText_->setAlignment(Qt::AlignCenter);
    body()->addWidget(entryText_);
    summary_ = styledLabel(QString(), AppTypography::bodySmall());
    summary_->setObjectName(names::kDialPadSummary);
    summary_->setAlignment(Qt::AlignCenter);
    summary_->setProperty("tone", QStringLiteral("secondary"));
    body()->addWidget(summary_);

    auto *pad = new QGridLayout;
    pad->setSpacing(kKeyGap);
    const QString labels[] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                              QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                              QStringLiteral("9"), QStringLiteral("×"), QStringLiteral("0"), QStringLiteral("⌫")};
    // Fills the grid in rows of three: index 9, the "×" key, lands in row 3, column 0, and index
    // 11, "⌫", in column 2 of the same row.
    for (int i = 0; i < 12; ++i) {
        const QString key = labels[i];
        AppButton *button = AppButton::outlined(key, [this, key] {
            haptics::lightImpact();
            press(key);
        });
        button->setObjectName(names::dialKeyName(key));
        if (key == QStringLiteral("×")) button->setColor(kOrange);
        if (key == QStringLiteral("⌫")) button->setColor(AppColors::error());
        // A tap must not move the keyboard focus to a pad key, so that typed keys keep going to
        // keyPressEvent().
        button->setFocusPolicy(Qt::NoFocus);
        pad->addWidget(button, i / 3, i % 3);
        keys_.push_back(button);
    }
    body()->addLayout(pad);

    add_ = AppButton::primary(QString(), [this] { addAndClose(); });
    add_->setObjectName(names::kDialPadAdd);
    add_->setFillWidth();
    body()->addWidget(add_);
    // Comes last because it writes to the widgets made above; with an empty entry it leaves the
    // add button disabled and reading "ENTER QTY".
    refresh();
}

void DialPadDialog::press(const QString &key) {
    entry_.press(key);
    refresh();
}

DialPadAnswer DialPadDialog::answer() const {
    return {entry_.quantity(), entry_.parcelCountToAdd(), note_};
}

// The Return key comes here without passing the add button, so its disabled state is no guard and
// the quantity is checked again. A dialog that has already finished is not closed twice.
void DialPadDialog::addAndClose() {
    if (!entry_.canAdd() || isFinished()) return;
    close(QVariant::fromValue(answer()));
}

void DialPadDialog::applyNoteAnswer(const std::optional<QString> &answer) {
    if (!answer) return;
    // Trimming comes before the blank test: " less ice " is kept as "less ice", and a note of
    // spaces alone clears the old one.
    const QString trimmed = answer->trimmed();
    note_ = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    refresh();
}

void DialPadDialog::editNote() {
    widgets::start(this, QStringLiteral("cashier"), [this]() -> QCoro::Task<> {
        auto asking = waiter::AddNoteDialog::show(this, setup_.instructions, note_, setup_.title);
        // The wait is bound to this dialog, so no answer is applied to it once it has gone.
        const std::optional<QString> answer = co_await widgets::bound(this, std::move(asking));
        applyNoteAnswer(answer);
    });
}

void DialPadDialog::refresh() {
    entryText_->setText(entry_.entryText());
    const QString summary = entry_.summary(region_);
    summary_->setText(summary);
    // The summary is empty while the quantity is 0, and its label is then hidden.
    summary_->setVisible(!summary.isEmpty());
    noteButton_->setLabel(note_ ? *note_ : QStringLiteral("Add note"));
    noteButton_->setButtonIcon(Icon::icon(Icon::editNote, note_ ? AppColors::neonGreen() : AppColors::textMuted(), 18));
    noteButton_->setColor(note_ ? std::nullopt : std::optional<QColor>(AppColors::textMuted()));
    add_->setLabel(entry_.buttonText());
    add_->setEnabled(entry_.canAdd());
}

// Keyboard input is turned into the same keys the pad sends. Keys with no use here, Escape among
// them, go on to DialogRoute.
void DialPadDialog::keyPressEvent(QKeyEvent *event) {
    const QString text = event->text();
    if (event->key() == Qt::Key_Backspace) {
        press(QStringLiteral("⌫"));
    } else if (text == QLatin1String("*") || text == QLatin1String("x") || text == QLatin1String("X")) {
        press(QStringLiteral("*"));
    } else if (text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')) {
        press(text);
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        addAndClose();
    } else {
        DialogRoute::keyPressEvent(event);
    }
}

void DialPadDialog::placeSurface() {
    const bool landscape = width() > height();
    const int maxWidth = landscape ? 340 : 300;
    setMaxWidth(maxWidth);
    const int surfaceWidth = std::min(maxWidth, width() - 32);
    const int keyWidth = (surfaceWidth - 48 - 2 * kKeyGap) / 3;
    // Key height follows key width, but never drops below 32. In a window of 800 by 600 the
    // surface is 340 wide, a key (340 - 48 - 12) / 3 = 93 wide and 46 high; in one of 360 by 640
    // the figures are 300, 80 and 50.
    const int keyHeight = std::max(32, int(keyWidth / (landscape ? 2.0 : 1.6)));
    for (AppButton *key : keys_) key->setFixedHeight(keyHeight);
    // The base class runs last, so that it places the surface with the new key heights and maximum
    // width already set.
    DialogRoute::placeSurface();
}

DialPadDialog *DialPadDialog::open(QWidget *from, Setup setup, const RegionConfig &region) {
    auto *dialog = new DialPadDialog(std::move(setup), region);
    OverlayHost::of(from)->push(dialog);
    return dialog;
}

// The setup is taken by value because a reference parameter could dangle once the coroutine is
// suspended. The region must not be null: it is dereferenced before the wait.
QCoro::Task<std::optional<DialPadAnswer>> DialPadDialog::ask(QWidget *from, Setup setup, const RegionConfig *region) {
    DialPadDialog *dialog = open(from, std::move(setup), *region);
    RouteResult answer = dialog->result();
    const QVariant added = co_await answer;
    // An invalid variant means the dialog closed without the add button or Return.
    if (!added.isValid()) co_return std::nullopt;
    co_return added.value<DialPadAnswer>();
}

}  // namespace features::cashier
