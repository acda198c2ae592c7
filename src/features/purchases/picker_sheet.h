#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

namespace features::purchases {

// The frame both pickers share: a title, a search field, one fixed first entry, a divider and
// the rows, which the search shows or hides (trimmed, lower-cased). Tapping an entry closes the
// sheet with that entry's answer.
class PickerSheet : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        QString objectName;
        QString title;
        QString detail;      // below the title, when not empty
        QString trailing;    // at the end, in red, when not empty
        QString matchText;   // lower-cased texts the search looks in
        QVariant answer;
    };

    PickerSheet(const QString &title, const QString &hint, const QString &searchName, QWidget *parent = nullptr);
    AppTextField *search() const { return search_; }
    // The first entry; `answer` may follow the search text.
    void setFirstEntry(const QString &objectName, std::function<QString(const QString &query)> title,
                       const QString &detail, std::function<QVariant(const QString &query)> answer);
    void setEntries(std::vector<Entry> entries);
    // The rows shown now (for tests).
    int shownCount() const;

private:
    void filter();
    void answerWith(const QVariant &answer);

    AppTextField *search_;
    QWidget *first_ = nullptr;
    QLabel *firstTitle_ = nullptr;
    std::function<QString(const QString &)> firstText_;
    std::function<QVariant(const QString &)> firstAnswer_;
    QVBoxLayout *firstSlot_;
    QVBoxLayout *rows_;
    std::vector<std::pair<QWidget *, QString>> shown_;
};

}  // namespace features::purchases
