#include "features/menu/currency_prefix.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace features::menu {
namespace {

constexpr int kGap = 3;

// Keeps the symbol just inside the field's padding, the text starting after it: a leading
// action would take an icon's slot, more than a narrow price field can spare.
class PrefixPlacer : public QObject {
public:
    PrefixPlacer(QLineEdit *field, QLabel *symbol) : QObject(field), field_(field), symbol_(symbol) {
        field->installEventFilter(this);
        place();
    }
    bool eventFilter(QObject *, QEvent *event) override {
        switch (event->type()) {
            case QEvent::Resize:
            case QEvent::StyleChange:
            case QEvent::FontChange:
            case QEvent::Show:
                place();
                break;
            default:
                break;
        }
        return false;
    }

private:
    void place() {
        // A size under the amount's, so a symbol of letters ("AED") leaves a narrow field room.
        QFont font = field_->font();
        if (font.pixelSize() > 0) font.setPixelSize(std::max(11, font.pixelSize() * 4 / 5));
        else font.setPointSizeF(font.pointSizeF() * 0.8);
        symbol_->setFont(font);
        const QSize size = symbol_->sizeHint();
        const QMargins margins = field_->textMargins();
        if (margins.left() != size.width() + kGap)
            field_->setTextMargins(size.width() + kGap, margins.top(), margins.right(), margins.bottom());
        QStyleOptionFrame option;
        option.initFrom(field_);
        option.lineWidth = field_->hasFrame() ? field_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field_) : 0;
        const QRect contents = field_->style()->subElementRect(QStyle::SE_LineEditContents, &option, field_);
        symbol_->setGeometry(contents.left(), contents.top() + (contents.height() - size.height()) / 2, size.width(),
                             size.height());
    }

    QLineEdit *field_;
    QLabel *symbol_;
};

}  // namespace

void addCurrencyPrefix(QLineEdit *field, const QString &symbol) {
    const QString shown = symbol.trimmed();
    if (shown.isEmpty()) return;
    auto *label = new QLabel(shown, field);
    label->setObjectName(QStringLiteral("currencyPrefix"));
    label->setProperty("tone", QStringLiteral("muted"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    new PrefixPlacer(field, label);
}

}  // namespace features::menu
