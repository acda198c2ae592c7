#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <coroutine>
#include <functional>
#include <vector>

class FixtureRestaurant;
class Navigator;
class QWidget;

// The screens zerbano-screens renders. Each feature area registers its own from its library with
// a function `void register<Area>Screens(screens::Registry &)`, named to CMake with
// zerbano_screens(<library> <function> <header>); the tool calls every such function.
namespace screens {

enum Form { desktop = 1, mobile = 2, bothForms = desktop | mobile };

// The sizes every screen is drawn at: desktop, tablet, phone.
const QList<QSize> &standardSizes();
QString sizeName(const QSize &size);  // "1366x768"

// What a builder gets: the fixture restaurant (its container holds the signed-in session and
// everything screens watch) and the window the screen is shown in.
struct Context {
    FixtureRestaurant &restaurant;
    Navigator &navigator;  // the window's router, at the entry's address when it has one
    QWidget &window;
    Form form;
};

struct Entry {
    QString name;  // the picture's file name: "shell.dashboard", "widgets.gallery"
    int forms = bothForms;
    QList<QSize> sizes;  // empty: the standard sizes
    // The regions the entry is drawn for ("IN", "AE"); empty: both. A dialog only one region
    // has (UPI in India) is drawn for that one only.
    QStringList regions;
    // The session the entry is drawn with (none: signed out); the owner by default.
    std::function<void(FixtureRestaurant &)> signIn;
    // Either an address the router opens, or a builder of the screen placed as the page.
    QString address;
    std::function<QWidget *(Context &)> build;
    // The page is one the app pushes over another: the layout check wants its one back control.
    bool pushed = false;
    // Optional: what to do once the screen shows (open a sheet, type into a field).
    std::function<void(Context &, QWidget *screen)> state;
};

class Registry {
public:
    void add(Entry entry);
    // An entry whose page the app pushes over another (it shows one back control).
    void addPushed(Entry entry);
    const std::vector<Entry> &entries() const { return entries_; }
    const Entry *find(const QString &name) const;

private:
    std::vector<Entry> entries_;
};

// An empty page (the router's page mark set) for an entry whose picture is a sheet or a dialog
// over it.
QWidget *blankPage(Context &);
// An entry whose picture is the sheet or dialog `state` opens over a blank page, drawn with the
// session `signIn` makes.
Entry overBlankPage(const QString &name, std::function<void(FixtureRestaurant &)> signIn,
                    std::function<void(Context &, QWidget *screen)> state);

// Lets the queued work of the screens run, `turns` turns of the event loop: a picture waits so
// for what its page loads and lays out.
void settle(int turns = 20);

// An answer that never comes: the work awaiting it stays busy or loading in the picture.
template <typename T = void>
struct NoAnswer {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    T await_resume() const noexcept { return T(); }
};

}  // namespace screens
