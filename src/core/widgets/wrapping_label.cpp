#include "core/widgets/wrapping_label.h"

#include <algorithm>

namespace {

// A screen's first layout asks for a handful of widths; more than this and the oldest go.
constexpr size_t kKeptHeights = 8;
// The wrapped texts of the screens in use, at the widths asked: past this it starts again.
constexpr qsizetype kSharedHeights = 4'096;

}  // namespace

WrappingLabel::WrappingLabel(const QString &text, QWidget *parent) : MeasuredLabel(text, parent) {
    setWordWrap(true);
}

WrappingLabel::Inputs WrappingLabel::inputs() const {
    return {text(),  font(),       contentsMargins(), minimumSize(),     margin(),
            indent(), frameWidth(), alignment(),       layoutDirection(), int(textInteractionFlags())};
}

int WrappingLabel::sharedHeightForWidth(int width) const {
    // Only plain text measures the same wherever it is (as MeasuredLabel's hints).
    if (textFormat() != Qt::PlainText || buddy()) return QLabel::heightForWidth(width);
    static auto *shared = new QHash<SharedHeight, int>;
    SharedHeight key{keptFor_, width, width < 0 ? maximumWidth() : 0};
    if (const auto found = shared->constFind(key); found != shared->constEnd()) return *found;
    const int height = QLabel::heightForWidth(width);
    if (shared->size() >= kSharedHeights) shared->clear();
    shared->insert(std::move(key), height);
    return height;
}

int WrappingLabel::heightForWidth(int width) const {
    Inputs now = inputs();
    if (!(now == keptFor_) || !wordWrap()) {
        heights_.clear();
        keptFor_ = std::move(now);
        if (!wordWrap()) return QLabel::heightForWidth(width);
    }
    const auto kept = std::find_if(heights_.begin(), heights_.end(), [width](const Height &h) { return h.width == width; });
    if (kept != heights_.end()) return kept->height;
    const int height = sharedHeightForWidth(width);
    if (heights_.size() == kKeptHeights) heights_.erase(heights_.begin());
    heights_.push_back({width, height});
    return height;
}
