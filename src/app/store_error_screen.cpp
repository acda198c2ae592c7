/*
 * Turns the exception that stopped the local store into a StoreProblem, words it for the person at
 * the till and shows it in a plain window. The error's type decides the wording: a box in use
 * elsewhere, a named box that failed, or a general text. The screen does not end the application
 * itself; it emits quitRequested and leaves the rest to whoever is connected.
 */
#include "app/store_error_screen.h"

#include "core/database/box/box_error.h"
#include "core/utils/result.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

StoreProblem storeProblemOf(std::exception_ptr error, const QString &folder) {
    StoreProblem problem{utils::errorText(error), QDir::toNativeSeparators(folder), QString(), false};
    try {
        // A null pointer must not be rethrown, so it skips the handlers and the problem names no
        // box. Handlers are tried in order, which is why the in-use case stands ahead of the
        // general box error.
        if (error) std::rethrow_exception(error);
    } catch (const box::BoxInUseError &e) {
        problem.box = e.boxName();
        problem.otherWindowOpen = true;
    } catch (const box::BoxError &e) {
        problem.box = e.boxName();
    } catch (...) {
        return problem;  // not a box's own error: the cause alone, for the log
    }
    return problem;
}

QString storeProblemText(const StoreProblem &problem) {
    // An open second window wins over the box name, which is set in that case too but left out of
    // the text.
    if (problem.otherWindowOpen)
        return QStringLiteral(
            "Another window of the till is already open on this data. Use that window, or close it and start the "
            "till again.");
    const QString what = problem.box.isEmpty()
                             ? QStringLiteral("The cause is written in the till's log.")
                             : QStringLiteral("The \"%1\" data could not be read; the cause is written in the till's log.")
                                   .arg(problem.box);
    // The box name is already inside what, so a percent sign in that name is not taken for a place
    // marker here.
    return QStringLiteral(
               "The till's local data could not be opened, so it will not take sales it could not keep.\n\n%1")
        .arg(what);
}

StoreErrorScreen::StoreErrorScreen(const StoreProblem &problem, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("storeError"));
    setWindowTitle(QStringLiteral("Zerbano POS"));
    setMinimumSize(520, 320);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(16);
    // Stretches of 1 above and 2 below share the spare height: 300 spare pixels put 100 over the
    // title and 200 under the button.
    layout->addStretch(1);

    auto *title = new QLabel(QStringLiteral("The till cannot open its data"), this);
    title->setObjectName(QStringLiteral("storeError.title"));
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 600; color: #C62828;"));
    layout->addWidget(title);

    // The cause and the folder come from the system: plain text only.
    auto *message = new QLabel(storeProblemText(problem), this);
    message->setObjectName(QStringLiteral("storeError.message"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(message);

    auto *folder = new QLabel(QStringLiteral("Data folder: %1").arg(problem.folder), this);
    folder->setObjectName(QStringLiteral("storeError.folder"));
    folder->setTextFormat(Qt::PlainText);
    folder->setWordWrap(true);
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(folder);

    auto *quit = new QPushButton(QStringLiteral("Quit"), this);
    quit->setObjectName(QStringLiteral("storeError.quit"));
    quit->setDefault(true);
    connect(quit, &QPushButton::clicked, this, &StoreErrorScreen::quitRequested);
    layout->addWidget(quit, 0, Qt::AlignLeft);
    layout->addStretch(2);
}

// A listener that closes this window in answer to the button gets the signal again from here, so
// its slot must bear being called twice.
void StoreErrorScreen::closeEvent(QCloseEvent *event) {
    emit quitRequested();
    QWidget::closeEvent(event);
}
