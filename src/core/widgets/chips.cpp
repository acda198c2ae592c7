/*
 * Draws the checkable chips, the small toned tags and the sideways row that keeps one chip
 * selected. A chip's text is composed in setCount(), which joins label and count and doubles
 * ampersands; paintEvent() takes over from the style only for labels of several lines. In a row
 * the button group holds the selection and numbers the chips in the order they are added, so the
 * index used by chip(), setSelectedIndex() and the selected signal is the group's id. A click
 * emits selected, while setSelectedIndex() changes the selection silently.
 */
#include "core/widgets/chips.h"

#include "core/sound/haptics.h"
#include "core/theme/app_typography.h"

#include "core/widgets/text_style.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QWheelEvent>

#include <algorithm>

Chip::Chip(const QString &label, std::optional<int> count, QWidget *parent) : QPushButton(parent), label_(label) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    static const QFont font = AppTypography::button().font();
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Composes the first text too, so label_ must be set before this call.
    setCount(count);
    connect(this, &QPushButton::clicked, this, [] { haptics::selectionClick(); });
}

QSize Chip::sizeHint() const {
    const QSize natural = QPushButton::sizeHint();
    // A chip whose text needs 30 px still asks for 44; minimumSizeHint() answers the same, so a
    // layout does not squeeze it below that.
    return {std::max(natural.width(), 44), natural.height()};
}

void Chip::paintEvent(QPaintEvent *event) {
    if (!text().contains(QLatin1Char('\n'))) {
        QPushButton::paintEvent(event);
        return;
    }
    // The style lays a multi-line label left-aligned beside the icon; each line is drawn on its
    // own, in a rect just its width, so it stays centred whatever the style sheet aligns.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The frame is drawn once without text or icon; the icon and each line then go on top as
    // separate labels.
    QStyleOptionButton frame = option;
    frame.text.clear();
    frame.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, frame);

    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const QFontMetrics &metrics = option.fontMetrics;
    const QStringList lines = option.text.split(QLatin1Char('\n'));
    // The lines still carry "&&", which is drawn as a single "&", so they are measured that way;
    // the by-value parameter keeps the replacement off the drawn text.
    auto shownWidth = [&metrics](QString line) { return metrics.horizontalAdvance(line.replace(QStringLiteral("&&"), QStringLiteral("&"))); };
    int widest = 0;
    for (const QString &line : lines) widest = std::max(widest, shownWidth(line));
    constexpr int kIconGap = 4;
    const bool hasIcon = !option.icon.isNull();
    const int iconRoom = hasIcon ? option.iconSize.width() + kIconGap : 0;
    // With contents 100 px wide from x 0, a 16 px icon and a widest line of 50, the block starts
    // at 15 and the text at 35. Right to left, the text starts at 15 and the icon at 69; both ways
    // the block ends at 85.
    const int blockLeft = contents.x() + (contents.width() - iconRoom - widest) / 2;
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const int textLeft = rightToLeft ? blockLeft : blockLeft + iconRoom;
    if (hasIcon) {
        QStyleOptionButton icon = option;
        icon.text.clear();
        const int iconLeft = rightToLeft ? blockLeft + widest + kIconGap : blockLeft;
        icon.rect = QRect(QPoint(iconLeft, contents.y() + (contents.height() - option.iconSize.height()) / 2), option.iconSize);
        painter.drawControl(QStyle::CE_PushButtonLabel, icon);
    }
    const int lineHeight = metrics.lineSpacing();
    // The last line has no leading below it, so that is given back before halving: two lines of
    // spacing 16 and leading 2 in 44 px start 7 px down.
    int top = contents.y() + (contents.height() - int(lines.size()) * lineHeight + metrics.leading()) / 2;
    for (const QString &line : lines) {
        QStyleOptionButton one = option;
        one.icon = QIcon();
        one.text = line;
        const int width = shownWidth(line);
        one.rect = QRect(textLeft + (widest - width) / 2, top, width + 1, lineHeight);
        painter.drawControl(QStyle::CE_PushButtonLabel, one);
        top += lineHeight;
    }
}

void Chip::setCount(std::optional<int> count) {
    // Kept so that setLabel() can rebuild the text with the same count. A count of 0 is shown;
    // only an absent one leaves the bare label.
    count_ = count;
    QString text = count ? QStringLiteral("%1  %2").arg(label_).arg(*count) : label_;
    setText(text.replace(QLatin1Char('&'), QStringLiteral("&&")));  // "&" shows as written
}

void Chip::setLabel(const QString &label) {
    if (label == label_) return;
    label_ = label;
    setCount(count_);
}

Pill::Pill(const QString &text, const QString &tone, QWidget *parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    static const QFont font = [] {
        TextStyle style = AppTypography::label();
        style.weight = 600;
        return style.font();
    }();
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setTone(tone);
}

Pill *Pill::count(int n, const QString &tone, QWidget *parent) {
    return new Pill(QString::number(n), tone, parent);
}

void Pill::setTone(const QString &tone) {
    setProperty("tone", tone);
    // A style sheet rule that selects on a property is not applied again when the property
    // changes, so the widget has to be repolished.
    repolish(this);
}

ChipRow::ChipRow(QWidget *parent)
    : QScrollArea(parent), strip_(new QWidget), row_(new QHBoxLayout(strip_)), group_(new QButtonGroup(this)) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(8);
    // This stretch stays the last item and holds the chips at the leading edge; addChip() inserts
    // before it.
    row_->addStretch(1);
    setWidget(strip_);
    group_->setExclusive(true);
    connect(group_, &QButtonGroup::idClicked, this, &ChipRow::selected);
}

Chip *ChipRow::addChip(const QString &label, std::optional<int> count) {
    auto *chip = new Chip(label, count, strip_);
    // The count is read before the chip joins, so ids run 0, 1, 2. Chips a caller puts in row()
    // itself get no id and do not shift these.
    group_->addButton(chip, this->count());
    row_->insertWidget(row_->count() - 1, chip, 0, Qt::AlignVCenter);
    int tallest = 0;
    for (QAbstractButton *b : group_->buttons()) {
        b->ensurePolished();  // the theme's padding counts in the height
        tallest = std::max(tallest, b->sizeHint().height());
    }
    setFixedHeight(tallest + 2);
    // The first chip becomes the selection without a selected signal, so a caller has to act on
    // the initial choice itself.
    if (group_->checkedId() < 0) chip->setChecked(true);
    return chip;
}

Chip *ChipRow::chip(int index) const {
    // The group holds nothing but chips from addChip(), which makes the cast valid; an unknown
    // index gives null, and setSelectedIndex() then does nothing.
    return static_cast<Chip *>(group_->button(index));
}

int ChipRow::count() const {
    return int(group_->buttons().size());
}

int ChipRow::selectedIndex() const {
    return group_->checkedId();
}

void ChipRow::setSelectedIndex(int index) {
    if (Chip *c = chip(index)) {
        c->setChecked(true);
        ensureWidgetVisible(c);
    }
}

void ChipRow::wheelEvent(QWheelEvent *event) {
    const QPoint delta = event->angleDelta();
    QScrollBar *bar = horizontalScrollBar();
    // An ordinary vertical wheel moves the row sideways too. The bar clamps the value to its
    // range, and the event is accepted even at either end, so the page around the row does not
    // scroll instead.
    bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()));
    event->accept();
}
