// The automation endpoint: closed unless a private socket is named, and driving controls by name.
#include "app/automation/automation_endpoint.h"
#include "app/automation/automation_commands.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocalSocket>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <sys/stat.h>

using automation::AutomationEndpoint;
using automation::runCommand;

namespace {

// Leaves the folder to its owner alone (0700). The returned object owns the folder and removes it
// when the test ends.
QTemporaryDir privateFolder() {
    QTemporaryDir dir;
    QFile(dir.path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir;
}

// A window with a field, a button, a hidden button and a disabled one.
struct Window {
    QMainWindow window;
    QLineEdit *field = new QLineEdit;
    QPushButton *button = new QPushButton(QStringLiteral("Save"));
    QPushButton *hidden = new QPushButton(QStringLiteral("Hidden"));
    QPushButton *disabled = new QPushButton(QStringLiteral("Off"));
    int clicks = 0;
    int returns = 0;

    // The layout and setCentralWidget hand the controls to the window, so the raw pointers need no
    // delete and stay valid as long as `window` does.
    Window() {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        for (QWidget *w : std::initializer_list<QWidget *>{field, button, hidden, disabled}) column->addWidget(w);
        field->setObjectName("form.field");
        button->setObjectName("form.save");
        hidden->setObjectName("form.hidden");
        disabled->setObjectName("form.off");
        disabled->setEnabled(false);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        // Counts into the same number as the Save button, so a click that got through to the
        // disabled one would show.
        QObject::connect(disabled, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(field, &QLineEdit::returnPressed, [this] { ++returns; });
        window.setCentralWidget(page);
        window.resize(400, 300);
        window.show();
        // The hidden button still exists under its name, so a request for it is answered "not
        // visible" rather than "no control".
        hidden->hide();
    }
};

// Gives the first control of that name, or an empty object when there is none.
QJsonObject find(const QJsonArray &controls, const QString &name) {
    for (const QJsonValue &v : controls) {
        if (v.toObject().value("name").toString() == name) return v.toObject();
    }
    return {};
}

TEST(AutomationEndpoint, StaysClosedWithoutTheVariableOrAPrivateFolder) {
    // The variable may be set in the environment of the test run, so it is cleared first.
    qunsetenv(AutomationEndpoint::kVariable);
    EXPECT_EQ(AutomationEndpoint::openFromEnvironment(), nullptr);

    QTemporaryDir open;
    // The owner's rights plus read and enter for others (0705), which is enough to be refused.
    QFile(open.path())
        .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    EXPECT_EQ(AutomationEndpoint::open(open.path() + "/app.sock"), nullptr) << "a folder others can enter";
    // A refusal leaves no socket behind.
    EXPECT_FALSE(QFile::exists(open.path() + "/app.sock"));
    EXPECT_EQ(AutomationEndpoint::open("relative/app.sock"), nullptr);
    EXPECT_EQ(AutomationEndpoint::open("/nonexistent-folder/app.sock"), nullptr);

    // A path naming a file of the user's is refused, never deleted to make room.
    QTemporaryDir own;
    // The folder is private this time, so the refusal below comes from the file already there.
    QFile(own.path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile kept(own.path() + "/notes.txt");
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("the day's notes");
    kept.close();
    EXPECT_EQ(AutomationEndpoint::open(own.path() + "/notes.txt"), nullptr);
    // Opening for reading fails if the file was deleted, and the comparison fails if it was
    // emptied or overwritten.
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the day's notes"));
}

TEST(AutomationEndpoint, SocketIsTheOwnersOnlyAndAnswersLineByLine) {
    Window w;
    // Declared before the endpoint, so the folder outlives it.
    QTemporaryDir dir = privateFolder();
    const QString path = dir.path() + "/app.sock";
    qputenv(AutomationEndpoint::kVariable, path.toUtf8());
    auto endpoint = AutomationEndpoint::openFromEnvironment();
    // The environment belongs to the whole process; clearing it before the first assertion keeps
    // the path from later tests even when this one fails.
    qunsetenv(AutomationEndpoint::kVariable);
    ASSERT_NE(endpoint, nullptr);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask keeps only the permission bits: read and write for the owner, nothing for group or
    // others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    QLocalSocket socket;
    socket.connectToServer(path);
    ASSERT_TRUE(socket.waitForConnected(2000));
    // Two requests in one write: they must be split at the newline, and the malformed one must get
    // its own answer instead of ending the exchange.
    socket.write("{\"op\":\"click\",\"name\":\"form.save\"}\nnot json\n");
    QByteArray answers;
    QElapsedTimer timer;
    timer.start();
    // Answers can arrive in pieces, so newlines are counted until both are in or five seconds have
    // passed. qWait keeps the event loop running meanwhile; a blocking sleep would not.
    while (answers.count('\n') < 2 && timer.elapsed() < 5000) {
        QTest::qWait(10);
        answers += socket.readAll();
    }
    // Without trimmed() the last newline would add an empty third entry.
    const QList<QByteArray> lines = answers.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << answers.toStdString();
    EXPECT_TRUE(QJsonDocument::fromJson(lines[0]).object().value("ok").toBool());
    EXPECT_FALSE(QJsonDocument::fromJson(lines[1]).object().value("ok").toBool());
    // The good line clicked once and the malformed one did nothing.
    EXPECT_EQ(w.clicks, 1);
}

TEST(AutomationCommands, ListsTypesClicksAndPressesKeysByName) {
    Window w;
    // From here on the commands are called directly, without a socket.
    const QJsonArray controls = runCommand({{"op", "list"}}).value("controls").toArray();
    EXPECT_EQ(find(controls, "form.save").value("text").toString(), "Save");
    EXPECT_TRUE(find(controls, "form.save").value("visible").toBool());
    EXPECT_FALSE(find(controls, "form.hidden").value("visible").toBool());
    EXPECT_FALSE(find(controls, "form.off").value("enabled").toBool());

    EXPECT_TRUE(runCommand({{"op", "type"}, {"name", "form.field"}, {"text", "WIN-12"}}).value("ok").toBool());
    EXPECT_EQ(w.field->text(), "WIN-12");
    EXPECT_TRUE(runCommand({{"op", "key"}, {"name", "form.field"}, {"key", "Return"}}).value("ok").toBool());
    EXPECT_EQ(w.returns, 1);
    // Backspace removes the last character, so "WIN-12" becomes "WIN-1"; the Return before it left
    // the text alone.
    EXPECT_TRUE(runCommand({{"op", "key"}, {"name", "form.field"}, {"key", "Backspace"}}).value("ok").toBool());
    EXPECT_EQ(w.field->text(), "WIN-1");

    // What a person could not use is refused and nothing happens.
    struct Case {
        // Each request is paired with its exact error. One control is named "form.save", so index
        // 1 finds no second one and is answered "not visible", while a name nobody has is answered
        // "no control".
        QJsonObject request;
        QString error;
    } refused[] = {
        {{{"op", "click"}, {"name", "form.hidden"}}, "\"form.hidden\" is not visible"},
        {{{"op", "click"}, {"name", "form.off"}}, "\"form.off\" is not enabled"},
        {{{"op", "click"}, {"name", "form.none"}}, "no control \"form.none\""},
        {{{"op", "click"}, {"name", "form.save"}, {"index", 1}}, "\"form.save\" is not visible"},
        {{{"op", "type"}, {"name", "form.save"}, {"text", "x"}}, "\"form.save\" takes no text"},
        {{{"op", "key"}, {"key", "NoSuchKey"}}, "unknown key \"NoSuchKey\""},
        {{{"op", "format-disk"}}, "unknown operation \"format-disk\""},
    };
    for (const Case &c : refused) {
        const QJsonObject answer = runCommand(c.request);
        EXPECT_FALSE(answer.value("ok").toBool()) << c.error.toStdString();
        EXPECT_EQ(answer.value("error").toString(), c.error);
    }
    // Covers both the Save button and the disabled one, which share the counter.
    EXPECT_EQ(w.clicks, 0);
}

TEST(AutomationCommands, ListsAndTapsTheRowsOfAListByTheirText) {
    QMainWindow window;
    auto *menu = new QListWidget;
    menu->setObjectName("menu.grid");
    menu->addItems({"Masala Dosa", "Paneer Tikka", "Lime Soda"});
    QStringList tapped;
    // itemClicked comes from a click on a row, not from a mere change of the current row.
    QObject::connect(menu, &QListWidget::itemClicked, [&](QListWidgetItem *item) { tapped << item->text(); });
    window.setCentralWidget(menu);
    window.resize(300, 300);
    window.show();

    const QJsonObject grid = find(runCommand({{"op", "list"}}).value("controls").toArray(), "menu.grid");
    EXPECT_EQ(grid.value("items").toArray().size(), 3);
    // Rows are listed in their order from 0, so 1 is the second.
    EXPECT_EQ(grid.value("items").toArray().at(1).toString(), "Paneer Tikka");
    EXPECT_TRUE(
        runCommand({{"op", "clickItem"}, {"name", "menu.grid"}, {"item", "Paneer Tikka"}}).value("ok").toBool());
    EXPECT_EQ(tapped, QStringList{"Paneer Tikka"});
    const QJsonObject missing = runCommand({{"op", "clickItem"}, {"name", "menu.grid"}, {"item", "Idli"}});
    // The error names both the list and the row that was asked for.
    EXPECT_EQ(missing.value("error").toString(), "\"menu.grid\" has no row \"Idli\"");
}

// A row that opens its menu only from the mark at its right edge, as the dashboard's bill rows do.
class RowWithMenu : public QWidget {
public:
    // Stays null until a press lands in the strip at the right edge, which is how the test tells
    // whether the menu was opened.
    QMenu *menu = nullptr;
    QStringList chosen;

protected:
    void mousePressEvent(QMouseEvent *event) override {
        // In a row 300 wide the strip starts at x = 268, so a tap at the centre, about 150,
        // returns here.
        if (event->position().x() < width() - 32) return;
        menu = new QMenu(this);
        menu->setObjectName("row.menu");
        for (const char *entry : {"view", "void"}) {
            QAction *action = menu->addAction(QString::fromLatin1(entry));
            action->setObjectName(QStringLiteral("row.menu.") + entry);
            // `entry` is captured by value: the loop variable is gone when the action fires, but
            // the literal it points to is not.
            QObject::connect(action, &QAction::triggered, this, [this, entry] { chosen << entry; });
        }
        QAction *hidden = menu->addAction("hidden");
        hidden->setObjectName("row.menu.hidden");
        hidden->setVisible(false);
        // popup() returns at once. exec() would hold the press handler, and with it the click
        // command, until the menu closed.
        menu->popup(mapToGlobal(QPoint(width() - 32, height())));
    }
};

TEST(AutomationCommands, TapsAtAnEdgeAndChoosesAnEntryOfTheOpenMenu) {
    QMainWindow window;
    auto *row = new RowWithMenu;
    row->setObjectName("row");
    window.setCentralWidget(row);
    window.resize(300, 60);
    window.show();

    ASSERT_TRUE(runCommand({{"op", "click"}, {"name", "row"}}).value("ok").toBool());
    EXPECT_EQ(row->menu, nullptr) << "a tap at the centre opens no menu";
    // No menu has been built yet, so its entries cannot be found.
    EXPECT_EQ(runCommand({{"op", "click"}, {"name", "row.menu.void"}}).value("error").toString(),
              "no control \"row.menu.void\"");

    // A negative x counts from the right edge: 300 - 16 = 284, inside the strip that starts at
    // 268.
    ASSERT_TRUE(runCommand({{"op", "click"}, {"name", "row"}, {"x", -16}}).value("ok").toBool());
    ASSERT_NE(row->menu, nullptr);
    // Runs the event loop until the menu is visible or the wait is up.
    QTRY_VERIFY(row->menu->isVisible());
    const QJsonArray controls = runCommand({{"op", "list"}}).value("controls").toArray();
    EXPECT_EQ(find(controls, "row.menu.void").value("text").toString(), "void");
    // An invisible menu entry is left out of the list, whereas a hidden widget is listed with
    // "visible" false.
    EXPECT_TRUE(find(controls, "row.menu.hidden").isEmpty());
    // The entry is found by the object name of its action, and choosing it triggers that action
    // once.
    EXPECT_TRUE(runCommand({{"op", "click"}, {"name", "row.menu.void"}}).value("ok").toBool());
    EXPECT_EQ(row->chosen, QStringList{"void"});
}

TEST(AutomationCommands, GrabsTheMainWindowAsPng) {
    Window w;
    const QJsonObject answer = runCommand({{"op", "grab"}});
    ASSERT_TRUE(answer.value("ok").toBool());
    // The picture travels as base64 text inside the JSON answer.
    const QImage image = QImage::fromData(QByteArray::fromBase64(answer.value("png").toString().toLatin1()), "PNG");
    // The picture is in device pixels: a window of 400 by 300 at a ratio of 2 gives 800 by 600.
    // Data that does not decode gives an empty image, which fails here too.
    EXPECT_EQ(image.size(), w.window.size() * w.window.devicePixelRatio());
}

}  // namespace
