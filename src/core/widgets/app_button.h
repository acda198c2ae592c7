#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QColor>
#include <QIcon>
#include <QPushButton>

#include <functional>
#include <optional>

// The application's button: filled in the accent colour (or another), or outlined. While
// loading it shows only a spinner and takes no presses at all. A press gives a light haptic
// tick and then runs the action, when there is one; a button without an action still looks
// enabled.
class AppButton : public QPushButton {
    Q_OBJECT
public:
    enum class Width { natural, fill };

    explicit AppButton(const QString &label, std::function<void()> action = {}, QWidget *parent = nullptr);
    // The filled button in the accent colour.
    static AppButton *primary(const QString &label, std::function<void()> action = {}, QWidget *parent = nullptr);
    static AppButton *outlined(const QString &label, std::function<void()> action = {}, QWidget *parent = nullptr);

    void setAction(std::function<void()> action) { action_ = std::move(action); }
    // A new label (shown once any loading ends).
    void setLabel(const QString &label);
    bool hasAction() const { return bool(action_); }
    void setButtonIcon(const QIcon &icon);
    void setLoading(bool loading);
    bool isLoading() const { return loading_; }
    void setOutlined(bool outlined);
    bool isOutlined() const { return outlined_; }
    // A colour other than the accent; none restores the accent.
    void setColor(std::optional<QColor> color);
    // A fixed width in logical pixels, or the parent's whole width.
    void setButtonWidth(int width);
    void setFillWidth();

    QString variant() const;
    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint &pos) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void press();
    void restyle();
    void placeSpinner();

    std::function<void()> action_;
    Spinner *spinner_ = nullptr;
    QString label_;
    QIcon icon_;
    std::optional<QColor> color_;
    bool outlined_ = false;
    bool loading_ = false;
};
