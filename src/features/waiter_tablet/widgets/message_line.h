#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QWidget>

namespace features::waiter_tablet {

// A sheet's short message: a check mark and the text in the accent colour, or an error mark and
// the text in red; the text wraps. Hidden while there is no message. The text label carries
// `textName`.
class MessageLine : public QWidget {
    Q_OBJECT
public:
    explicit MessageLine(const QString &textName, QWidget *parent = nullptr);
    void setMessage(const QString &message, bool error);
    QLabel *text() const { return text_; }

private:
    QLabel *mark_;
    QLabel *text_;
    int shownAs_ = -1;  // the look shown now: 0 for a message, 1 for an error
};

}  // namespace features::waiter_tablet
