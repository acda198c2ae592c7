#include "core/widgets/device_clock_warning.h"

#include "core/region/current/current_region.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const QColor kWarningRed(0xC6, 0x28, 0x28);

// A small clock face drawn in the warning's red.
class ClockGlyph final : public QWidget {
    Q_OBJECT
public:
    explicit ClockGlyph(QWidget *parent) : QWidget(parent) { setFixedSize(16, 16); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kWarningRed, 1.6));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawLine(QPointF(8, 8), QPointF(8, 4));
        p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
    }
};

}  // namespace

DeviceClockWarning::DeviceClockWarning(QWidget *parent) : QWidget(parent) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    row_ = new QFrame(this);
    row_->setObjectName(QStringLiteral("deviceClockWarning"));
    row_->setStyleSheet(
        QStringLiteral("QFrame#deviceClockWarning { background: #FDECEC; border: 1px solid #F3B4B4;"
                       " border-radius: 8px; }"));
    auto *line = new QHBoxLayout(row_);
    line->setContentsMargins(10, 8, 10, 8);
    line->setSpacing(8);
    line->addWidget(new ClockGlyph(row_), 0, Qt::AlignTop);

    text_ = new QLabel(row_);
    text_->setObjectName(QStringLiteral("deviceClockWarningText"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setStyleSheet(QStringLiteral("color: #C62828; font-size: 12px; background: transparent; border: none;"));
    line->addWidget(text_, 1);

    outer->addWidget(row_);
    refresh();
}

void DeviceClockWarning::refresh() {
    const QString warning = region::current().deviceClockWarningText();
    text_->setText(warning);
    row_->setVisible(!warning.isEmpty());
    if (warning.isEmpty()) {
        setFixedSize(0, 0);
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void DeviceClockWarning::showEvent(QShowEvent *event) {
    refresh();
    QWidget::showEvent(event);
}

#include "device_clock_warning.moc"
