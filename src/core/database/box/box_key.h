#pragma once

#include <QString>

#include <cstdint>
#include <string_view>

namespace box {

// A box key: an integer 0..4,294,967,295 or a text of at most 255 UTF-8 bytes.
// Keys order integers first (ascending), then texts by UTF-16 code units.
class Key {
public:
    Key(QString text) : text_(std::move(text)), isText_(true) {}
    Key(const char *text) : text_(QString::fromUtf8(text)), isText_(true) {}
    explicit Key(uint32_t integer) : integer_(integer) {}

    bool isText() const { return isText_; }
    bool isInteger() const { return !isText_; }
    const QString &text() const { return text_; }  // "" for an integer key
    uint32_t integer() const { return integer_; }  // 0 for a text key
    // For messages: the text, or the integer's digits.
    QString toString() const;

    bool operator==(const Key &o) const { return isText_ == o.isText_ && integer_ == o.integer_ && text_ == o.text_; }
    // Texts compare by UTF-16 code units, not code points, so every device sorts them alike.
    bool operator<(const Key &o) const {
        if (isText_ != o.isText_) return !isText_;
        if (!isText_) return integer_ < o.integer_;
        return units() < o.units();
    }

private:
    std::u16string_view units() const {
        return {reinterpret_cast<const char16_t *>(text_.constData()), std::size_t(text_.size())};
    }

    QString text_;
    uint32_t integer_ = 0;
    bool isText_ = false;
};

}  // namespace box
