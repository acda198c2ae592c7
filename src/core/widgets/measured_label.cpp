#include "core/widgets/measured_label.h"

#include <QHash>

namespace {

// Everything QLabel's size hints of a plain text depend on.
struct Measure {
    QString text;
    QFont font;
    QMargins margins;
    QSize least, most;
    int margin = 0, indent = 0, frame = 0;
    int alignment = 0, interaction = 0;
    bool wrap = false;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool operator==(const Measure &) const = default;
};

size_t qHash(const Measure &m, size_t seed = 0) {
    return qHashMulti(seed, m.text, m.font, m.least.width(), m.most.width(), m.margin, m.indent, m.frame, m.alignment);
}

// The labels of the screens in use: a few thousand texts at most; past that it starts again.
constexpr qsizetype kKept = 4'096;

QHash<Measure, std::pair<QSize, QSize>> &measured() {
    static auto *kept = new QHash<Measure, std::pair<QSize, QSize>>;
    return *kept;
}

}  // namespace

MeasuredLabel::MeasuredLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
}

std::pair<QSize, QSize> MeasuredLabel::hints() const {
    ensurePolished();
    // Only plain text measures the same wherever it is; a picture, a movie, rich text or a
    // buddy's shortcut is QLabel's own.
    if (textFormat() != Qt::PlainText || buddy() || !pixmap().isNull() || !picture().isNull() || movie())
        return {QLabel::sizeHint(), QLabel::minimumSizeHint()};
    const Measure key{text(),   font(),           contentsMargins(), minimumSize(), maximumSize(),
                      margin(), indent(),         frameWidth(),      int(alignment()), int(textInteractionFlags()),
                      wordWrap(), layoutDirection()};
    QHash<Measure, std::pair<QSize, QSize>> &kept = measured();
    if (const auto found = kept.constFind(key); found != kept.constEnd()) return *found;
    const std::pair<QSize, QSize> hints{QLabel::sizeHint(), QLabel::minimumSizeHint()};
    if (kept.size() >= kKept) kept.clear();
    kept.insert(key, hints);
    return hints;
}

QSize MeasuredLabel::sizeHint() const {
    return hints().first;
}

QSize MeasuredLabel::minimumSizeHint() const {
    return hints().second;
}
