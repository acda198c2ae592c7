#pragma once

#include "core/theme/icon.h"
#include "core/widgets/modal_route.h"
#include "core/widgets/widgets_fwd.h"

#include <QCoroTask>
#include <QVariant>

#include <optional>

// A dialog centred over the window: the surface (corners of 20), a title, the content and a
// row of actions at its end.
class DialogRoute : public ModalRoute {
    Q_OBJECT
public:
    DialogRoute(const QString &title, bool dismissible, QWidget *parent = nullptr);
    QVBoxLayout *body() const { return body_; }
    QLabel *titleLabel() const { return title_; }
    // An icon of the icon set before the title, in the accent colour.
    void setTitleIcon(Icon::Name icon);
    void setMaxWidth(int width) { maxWidth_ = width; }

protected:
    void placeSurface() override;

private:
    QLabel *title_;
    QVBoxLayout *body_;
    int maxWidth_ = 440;
};

// Shows `route` over the window of `from` and answers what it closes with (invalid: dismissed).
QCoro::Task<QVariant> answerOf(QWidget *from, Route *route);

// The answer of `route` as a T; none when it closes without one.
template <typename T>
QCoro::Task<std::optional<T>> answerAs(QWidget *from, Route *route) {
    auto asking = answerOf(from, route);
    const QVariant answer = co_await std::move(asking);
    if (!answer.isValid()) co_return std::nullopt;
    co_return answer.value<T>();
}

struct ConfirmText {
    QString title;
    QString message;
    QString confirmLabel = QStringLiteral("Confirm");
    QString cancelLabel = QStringLiteral("Cancel");
    bool destructive = false;  // the confirm button in the error colour
};

// Asks a yes-or-no question over the window of `from`; true only for the confirm button.
// Keep the texts in a variable, not a braced temporary inside the co_await: GCC 12 destroys the
// temporaries of a co_await expression twice.
// The dialog's controls are "confirmDialog.confirm" and "confirmDialog.cancel".
DialogRoute *openConfirmDialog(QWidget *from, const ConfirmText &text);
QCoro::Task<bool> showConfirmDialog(QWidget *from, const ConfirmText &text);

// A wait that people cannot dismiss: a spinner and a text until the caller closes it.
class ProgressDialog : public DialogRoute {
    Q_OBJECT
public:
    explicit ProgressDialog(const QString &text, QWidget *parent = nullptr);
    void setText(const QString &text);
    static ProgressDialog *open(QWidget *from, const QString &text);

private:
    QLabel *text_;
};
