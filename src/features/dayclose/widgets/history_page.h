#pragma once

#include "core/theme/icon.h"
#include "core/widgets/widgets_fwd.h"

#include <QSet>
#include <QString>
#include <QWidget>

namespace features::dayclose {

// The frame of a close history: a top bar with its title, then a spinner, a centred empty text
// or a column of cards.
class HistoryPage : public QWidget {
    Q_OBJECT
public:
    HistoryPage(const QString &name, const QString &title, QWidget *parent = nullptr);

    void showLoading();
    void showEmpty(const QString &text);
    // Where the rows stand (the caller keeps them per key; a stretch follows them).
    QVBoxLayout *rows() const { return rows_; }
    // Shows the list and names its rows by their place.
    void showRows();
    bool showingRows() const;

private:
    QString name_;
    Spinner *spinner_;
    QLabel *empty_;
    QWidget *list_;
    QVBoxLayout *rows_;
};

// The key of a history row: its id, made unique among the keys `used` so far (a repeated id
// still gets its own row).
QString historyKey(const QString &id, QSet<QString> &used);

enum class VarianceTone;
// Colours a variance text: green when balanced, blue when over, red when short.
void paintVariance(QLabel *label, VarianceTone tone);
// A history row: an icon, a title line, a second line, and on the right the amount over a status;
// `compact` on phone-wide pages.
AppCard *historyRow(Icon::Name icon, QWidget *title, const QString &subtitle, double amount, QLabel *status,
                    bool chevron, bool compact);

// Whether `widget` is on the route on top of its stack (or on no stack at all).
bool isOnTop(QWidget *widget);

}  // namespace features::dayclose
