#pragma once

#include <QString>
#include <QWidget>

#include <exception>

// Why the till's local store did not open.
struct StoreProblem {
    QString cause;                 // the error's own text, for the log
    QString folder;                // the data folder of the boxes
    QString box;                   // the box that failed, when a box said so
    bool otherWindowOpen = false;  // a box is held by another window of the till
};

// The problem of a store that failed to open in `folder` with `error`.
StoreProblem storeProblemOf(std::exception_ptr error, const QString &folder);
// What the screen says of the problem.
QString storeProblemText(const StoreProblem &problem);

// Shown instead of the root view when the local store cannot open, so the till never takes
// sales it could not keep: names the box that failed and the data folder (the cause is the
// log's) and offers only to quit.
class StoreErrorScreen final : public QWidget {
    Q_OBJECT
public:
    explicit StoreErrorScreen(const StoreProblem &problem, QWidget *parent = nullptr);

signals:
    // The person chose to quit (the button, or closing the window).
    void quitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
};
