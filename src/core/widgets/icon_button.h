#pragma once

#include "core/theme/icon.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

// A button that is only an icon: at least 44x44 so a finger hits it, the glyph centred, a tooltip
// and accessible name saying what it does. Flat by default; `outlined` draws the rounded frame
// of the theme's outlined buttons.
class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kTouchSide = 44;

    IconButton(Icon::Name icon, const QString &what, std::function<void()> action = {}, QWidget *parent = nullptr);
    void setIcon(Icon::Name icon);
    Icon::Name icon() const { return icon_; }
    // The glyph's colour (textPrimary unless set); none restores it.
    void setColour(std::optional<QColor> colour);
    void setOutlined(bool outlined);
    // The glyph's size in pixels (24 unless set); the button stays at least kTouchSide square.
    void setGlyphSize(int pixels);
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Icon::Name icon_;
    std::optional<QColor> colour_;
    std::function<void()> action_;
    int glyph_ = 24;
    bool outlined_ = false;
    bool hovered_ = false;
};

// The outlined "Close" of a sheet's header: it closes the route that holds `content`.
IconButton *sheetCloseButton(QWidget *content, const QString &objectName);
