#pragma once

// One table or seat as the floor's sheets and dialogs draw it: a rounded square or a circle
// with a title and a short caption, painted in the look of its state. A tap clicks; holding it
// down reports a long press instead.

#include "core/theme/icon.h"

#include <QAbstractButton>

#include <cstdint>
#include <optional>

namespace features::waiter {

class FloorTile : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { plain, occupied, amber, green, selected, wholeTable };
    enum class Shape { square, circle };

    FloorTile(QString title, QString caption, QWidget *parent = nullptr);
    void setLook(Look look);
    void setShape(Shape shape) {
        shape_ = shape;
        update();
    }
    // An icon drawn above the title, in the title's colour.
    void setGlyph(Icon::Name glyph) {
        glyph_ = glyph;
        update();
    }
    std::optional<Icon::Name> glyph() const { return glyph_; }
    void setCaption(QString caption);
    void setDimmed(bool dimmed);
    Look look() const { return look_; }
    const QString &caption() const { return caption_; }
    bool dimmed() const { return dimmed_; }
    QSize sizeHint() const override { return {72, 64}; }

    static constexpr int64_t kLongPressMs = 500;

signals:
    void longPressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString title_;
    QString caption_;
    std::optional<Icon::Name> glyph_;
    Look look_ = Look::plain;
    Shape shape_ = Shape::square;
    bool dimmed_ = false;
    uint64_t pressTimer_ = 0;
    bool longPressFired_ = false;
};

}  // namespace features::waiter
