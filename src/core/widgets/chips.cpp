#include "core/widgets/chips.h"

#include "core/sound/haptics.h"
#include "core/theme/app_typography.h"

#include "core/widgets/text_style.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>

Chip::Chip(const QString &label, std::optional<int> count, QWidget *parent) : QPushButton(parent), label_(label) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    static const QFont font = AppTypography::button().font();
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCount(count);
    connect(this, &QPushButton::clicked, this, [] { haptics::selectionClick(); });
}

QSize Chip::sizeHint() const {
    const QSize natural = QPushButton::sizeHint();
    return {std::max(natural.width(), 44), natural.height()};
}

void Chip::setCount(std::optional<int> count) {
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
    row_->addStretch(1);
    setWidget(strip_);
    group_->setExclusive(true);
    connect(group_, &QButtonGroup::idClicked, this, &ChipRow::selected);
}

Chip *ChipRow::addChip(const QString &label, std::optional<int> count) {
    auto *chip = new Chip(label, count, strip_);
    group_->addButton(chip, this->count());
    row_->insertWidget(row_->count() - 1, chip, 0, Qt::AlignVCenter);
    int tallest = 0;
    for (QAbstractButton *b : group_->buttons()) {
        b->ensurePolished();  // the theme's padding counts in the height
        tallest = std::max(tallest, b->sizeHint().height());
    }
    setFixedHeight(tallest + 2);
    if (group_->checkedId() < 0) chip->setChecked(true);
    return chip;
}

Chip *ChipRow::chip(int index) const {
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
    bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()));
    event->accept();
}
