// The waiter tablet's screens, sheets and dialogs for zerbano-screens: the floor, the order
// screen per tab, the cart review, the order-sent screen with its details, and the bills.
#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/state/provider_container.h"
#include "core/utils/async.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/overlay_host.h"
#include "features/auth/current_staff_providers.h"
#include "features/settings/region_provider.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter/tables/tables_providers.h"
#include "features/waiter_tablet/bills/seat_bill_sheet.h"
#include "features/waiter_tablet/bills/table_bills_sheet.h"
#include "features/waiter_tablet/history/order_history_tab.h"
#include "features/waiter_tablet/menu/parcel_customer_dialog.h"
#include "features/waiter_tablet/menu/variation_picker.h"
#include "features/waiter_tablet/menu/waiter_menu.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/order/cart_review_sheet.h"
#include "features/waiter_tablet/order/order_success_screen.h"
#include "features/waiter_tablet/order/order_taking_screen.h"
#include "features/waiter_tablet/order/order_voice_tab.h"
#include "features/waiter_tablet/order/voice_services.h"
#include "features/waiter_tablet/order/voice_tab_controller.h"
#include "features/waiter_tablet/shell/orders_providers.h"
#include "features/waiter_tablet/shell/profile_sheet.h"
#include "features/waiter_tablet/shell/tables_header.h"
#include "features/waiter_tablet/shell/waiter_shell.h"
#include "features/waiter_tablet/taking/cart_confirm.h"
#include "features/waiter_tablet/taking/cart_providers.h"
#include "features/waiter_tablet/taking/voice_audio_recorder.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>

namespace {

using namespace features::waiter_tablet;
using features::waiter::OrderList;

// A recorder that writes a small file and never touches a device.
class PictureRecorder final : public platform::VoiceRecorderPort {
public:
    // Set before the port is handed to the recorder. It makes start() answer false, as if the
    // device could not record.
    bool refuse = false;
    // Remembers the path so that stop() can return it. The answer comes without waiting for any
    // device.
    QCoro::Task<bool> start(QString path, platform::VoiceRecordingSettings) override {
        if (refuse) co_return false;
        path_ = path;
        QFile file(path);
        // The content is a marker, not sound. A file that cannot be opened is passed over and the
        // start still counts as successful.
        if (file.open(QIODevice::WriteOnly)) file.write("m4a");
        recording_ = true;
        co_return true;
    }
    // Returns the path of the last start, without checking that a recording was running.
    QCoro::Task<std::optional<QString>> stop() override {
        recording_ = false;
        co_return std::optional<QString>(path_);
    }
    void cancel() override { recording_ = false; }
    bool isRecording() const override { return recording_; }

private:
    QString path_;
    bool recording_ = false;
};

// The data behind one picture. floor() fills it for a busy restaurant, a default Look is a
// restaurant without orders, and overridesFor() turns either into provider overrides.
struct Look {
    // Also the source of the history list, which overridesFor() builds as billed copies of these
    // orders.
    std::vector<WaiterOrder> active;
    std::vector<WaiterOrder> seat;  // table 2, seat 1
    // Answered for whatever order id a screen asks for. Empty means the order is not found.
    std::optional<WaiterOrder> followed;
    bool failing = false;  // the live list delivered `active`, then failed
    bool queued = false;   // the followed order still waits on the tablet for the cloud
    // Refuses the recorder's start, not the microphone permission.
    bool refuseMic = false;
    bool holdWrites = false;  // the cloud never answers a new order: the review stays saving
};

// Makes an order line from a menu item, so names and prices follow the fixture's menu in each
// region.
WaiterOrderItem line(const MenuItem &item, int64_t quantity, std::optional<QString> size = std::nullopt,
                     std::optional<QString> note = std::nullopt) {
    WaiterOrderItem l;
    l.menuItemId = item.id;
    l.name = item.name;
    // A dish without a base price gets 120, so the line still adds to the total unless a size sets
    // its price below.
    l.price = item.price > 0 ? item.price : 120;
    if (size) {
        // The matching variation's price replaces the base price. A size the item does not have
        // keeps the base price, but its name still goes on the line.
        for (const MenuVariation &v : item.variations)
            if (v.name == *size) l.price = v.price;
    }
    l.quantity = quantity;
    l.isVeg = item.isVeg;
    l.variationName = size;
    l.note = note;
    return l;
}

// One order of two lines at the given table and seat, placed ageMinutes before the fixture's time.
// Callers change the returned copy for special cases.
WaiterOrder round(FixtureRestaurant &r, const QString &id, OrderStatus status, int64_t table, int64_t seat,
                  int64_t ageMinutes, const QString &number) {
    // Taken from the fixture and not from the system clock, so the ages on the cards come out the
    // same on each run.
    const DateTime now = FixtureRestaurant::now(r.country());
    WaiterOrder o;
    o.id = id;
    o.restaurantId = FixtureRestaurant::kOwnerUid;
    o.status = status;
    o.tableNumber = table;
    o.seatNumber = seat;
    // 12 minutes puts the order 720 seconds back.
    o.createdAt = now.addSeconds(-ageMinutes * 60);
    o.updatedAt = o.createdAt;
    o.waiterName = QStringLiteral("Ravi Kumar");
    o.waiterId = QStringLiteral("staff-ravi");
    o.orderNumber = number;
    const auto &menu = r.menuItems();
    // The menu needs at least one item, as at() throws on an empty one. This line carries the
    // note, the next one is plain.
    o.items.push_back(line(menu.at(0), 2, std::nullopt, QStringLiteral("🌶️ Less Spicy")));
    // Takes the fourth dish, or the last of a shorter menu: with two dishes the index is min(3, 1)
    // = 1. With a single dish both lines name the same one.
    o.items.push_back(line(menu.at(std::min<std::size_t>(3, menu.size() - 1)), 1));
    return o;
}

// Five orders on tables 2, 4 and 5 that cover placed, preparing, ready and served. WO-5 is a
// second round for WO-1: same table, seat and order number.
Look floor(FixtureRestaurant &r) {
    Look look;
    look.active = {round(r, "WO-1", OrderStatus::preparing, 2, 1, 12, "0041"),
                   round(r, "WO-2", OrderStatus::ready, 2, 3, 20, "0042"),
                   round(r, "WO-3", OrderStatus::placed, 4, 1, 2, "0043"),
                   round(r, "WO-4", OrderStatus::served, 5, 2, 40, "0044"),
                   round(r, "WO-5", OrderStatus::placed, 2, 1, 1, "0041")};
    // Index 4 is WO-5. The link to its parent marks it as a further round and not as an order of
    // its own.
    look.active[4].parentOrderId = QStringLiteral("WO-1");
    // Newest first: WO-5 is 1 minute old, WO-1 is 12. Both are copies, so the link has to be set
    // before this line.
    look.seat = {look.active[4], look.active[0]};
    // A copy as well: a picture can change the followed order's status without changing the card
    // on the floor.
    look.followed = look.active[0];
    return look;
}

// The overrides run when a screen reads the providers, long after this function has returned. Each
// lambda therefore captures its own copy of the data and no reference to the look.
std::vector<state::Override> overridesFor(const Look &look) {
    std::vector<state::Override> o;
    const bool failing = look.failing;
    const OrderList active = look.active;
    o.push_back(features::waiter::activeOrdersStreamProvider.overrideWith([active, failing](state::Ref &) {
        if (!failing) return state::Stream<OrderList>::value(active);
        // Delivers the orders first and the failure second, in the same call, so the screen has
        // tables to keep showing beside the error. Nothing follows, so the subscription is empty.
        return state::Stream<OrderList>([active](state::Stream<OrderList>::OnData onData,
                                                 state::Stream<OrderList>::OnError onError) {
            onData(active);
            onError(std::make_exception_ptr(std::runtime_error("permission-denied: the listen was refused")));
            return state::Subscription();
        });
    }));
    // The same list answers for any table and seat. Pictures that read it open table 2, seat 1,
    // which is where these orders belong.
    const OrderList seat = look.seat;
    o.push_back(tableSeatHistoryProvider.overrideWith(
        [seat](state::Ref &, const TableSeat &) { return state::Stream<OrderList>::value(seat); }));
    const std::optional<WaiterOrder> followed = look.followed;
    // The id is ignored, so the screen's id and the look's order have to be matched by hand: both
    // use WO-1.
    o.push_back(orderByIdStreamProvider.overrideWith([followed](state::Ref &, const QString &) {
        return state::Stream<std::optional<WaiterOrder>>::value(followed);
    }));
    const bool queued = look.queued;
    o.push_back(orderQueuedStreamProvider.overrideWith(
        [queued](state::Ref &, const QString &) { return state::Stream<bool>::value(queued); }));
    // The loop takes each order by value, so the status changes on the copy and the live list
    // keeps its own. An empty look gives an empty history.
    OrderList finished;
    for (WaiterOrder done : active) {
        done.status = OrderStatus::billed;
        finished.push_back(done);
    }
    o.push_back(historyOrdersStreamProvider.overrideWith(
        [finished](state::Ref &) { return state::Stream<OrderList>::value(finished); }));
    // Replaced only for the saving picture; the others keep the gateway they would have anyway.
    if (look.holdWrites) {
        o.push_back(orderGatewayProvider.overrideWith([](state::Ref &) {
            OrderGateway held;
            // A fixed account id, so asking for the restaurant yields a value and the order can
            // get as far as create().
            held.restaurantUid = [] { return std::optional<QString>(QStringLiteral("fixture")); };
            held.create = [](WaiterOrder) -> QCoro::Task<std::optional<QString>> {
                // Waits 24 hours, 86,400,000 ms, before it answers, so the review is still saving
                // when the picture is taken.
                co_await async::delay(24LL * 3600 * 1000);
                co_return std::nullopt;
            };
            // A voice note handed over for sending is dropped.
            held.sendVoice = [](VoiceUpload) {};
            return held;
        }));
    }
    const bool refuse = look.refuseMic;
    // Replaces the whole service bundle, so the voice tab runs its real controller and recorder
    // class on top of a port without a device.
    o.push_back(voiceServicesProvider.overrideWith([refuse](state::Ref &) {
        VoiceTabServices services;
        auto port = std::make_unique<PictureRecorder>();
        // Has to happen before the move two lines down, after which the port belongs to the
        // recorder.
        port->refuse = refuse;
        services.recorder = std::make_shared<VoiceAudioRecorder>(std::move(port), QDir::tempPath());
        services.permission = std::make_shared<platform::DesktopMicrophonePermission>();
        // Reports success without opening anything, so a preview does not start another program.
        services.openFile = [](const QString &) { return true; };
        return services;
    }));
    return o;
}

// Signs the waiter in with the look's live lists.
void prepare(FixtureRestaurant &r, const Look &look) {
    // The overrides go in together with the sign-in, so the live lists are in place before
    // anything reads them.
    r.signIn(r.staffSession(QStringLiteral("waiter")), overridesFor(look));
    r.connectCloud();  // the floor plan and zones
    // Takes the first waiter on the staff list and stops. Without one, the current waiter is left
    // as it was.
    for (const StaffMember &member : r.staff()) {
        if (member.role != StaffRole::waiter) continue;
        r.container().notifier(features::auth::currentWaiterProvider).setState(member);
        break;
    }
}

// Fills the cart with plain dishes, one sized dish and one note, so the menu and the review show
// each kind of line. It acts on the live cart and works before or after the screen is built.
void fillCart(FixtureRestaurant &r) {
    CartNotifier &cart = r.container().notifier(cartProvider);
    const auto &menu = r.menuItems();
    cart.add(menu.at(0));
    cart.add(menu.at(0));
    // Picks the first dish that has sizes and adds its last one with that size's own price. A menu
    // without sizes skips this line.
    for (const MenuItem &item : menu) {
        if (item.variations.empty()) continue;
        cart.add(item, item.variations.back().price, item.variations.back().name);
        break;
    }
    // The third dish, or the last of a shorter menu.
    cart.add(menu.at(std::min<std::size_t>(2, menu.size() - 1)));
    // Addressed by the first dish's id, so it comes after the adds above that put that dish in the
    // cart.
    cart.updateNote(menu.at(0).id, std::nullopt, QStringLiteral("🌶️ Less Spicy, No onion"), std::nullopt);
}

// Wraps one picture: the look to sign in with, the widget to build and an optional step that
// brings the built widget into its final state. All of them are shown at a wide tablet size and at
// a narrow phone size.
screens::Entry entry(const QString &name, std::function<Look(FixtureRestaurant &)> look,
                     std::function<QWidget *(screens::Context &)> build,
                     std::function<void(screens::Context &, QWidget *)> state = {}) {
    screens::Entry e;
    e.name = name;
    e.forms = screens::mobile;
    e.sizes = {QSize(1280, 800), QSize(393, 851)};
    // Keeps the function and not a finished look, as the orders depend on the menu and region of
    // the restaurant it is called with.
    e.signIn = [look](FixtureRestaurant &r) { prepare(r, look(r)); };
    e.build = std::move(build);
    e.state = std::move(state);
    return e;
}

// Clicks the control named `name` inside `root` once it shows.
void tap(QWidget *root, const QString &name) {
    // Lets a sheet that was just opened finish building, so its button can be found. A name that
    // matches nothing is passed over without a click.
    QCoreApplication::processEvents();
    if (auto *button = root->findChild<QAbstractButton *>(name)) button->click();
    // Handles what the click set off, so a following tap() finds the controls it brought up.
    QCoreApplication::processEvents();
}

// The sheet is looked for from the window, as an overlay need not be a child of the shell. The
// result is null when no sheet came up, and the caller checks for that.
ProfileSheet *openedProfile(screens::Context &c, QWidget *shell) {
    shell->findChild<TablesHeader *>()->openProfile();
    QCoreApplication::processEvents();
    return c.window.findChild<ProfileSheet *>();
}

// The printing service's states a scan passes through, which this machine (no adapter) never reaches.
PrinterState scanState(PrinterConnectionStatus status, QStringList found, std::optional<QString> error = {}) {
    // Builds a printer state by hand. While connecting, the first found name is the device being
    // connected; value(0) gives an empty string for an empty list where at(0) would assert.
    PrinterState state;
    state.status = status;
    state.deviceName = status == PrinterConnectionStatus::connecting ? std::optional<QString>(found.value(0))
                                                                      : std::nullopt;
    state.errorMessage = std::move(error);
    // The entries differ in their name only and keep the order of the list.
    for (const QString &name : found) state.discoveredDevices.append(LeScanResult{nullptr, name, -60});
    return state;
}

// Table 2, seat 1 is where the look's seat orders are, so the history and bill pictures have
// something to show.
QWidget *orderScreen(screens::Context &c) {
    return new OrderTakingScreen(2, 1, c.restaurant.container());
}

}  // namespace

// Registers each picture under its own name. Registering only stores functions; restaurants,
// widgets and sheets are made later, when a picture is drawn. Lambdas that outlive this call
// therefore hold copies of the local helpers.
void registerWaiterTabletScreens(screens::Registry &registry) {
    // The two looks used by most pictures: `busy` has the five orders of floor(), `quiet` has none
    // and brings out the empty states.
    const auto busy = [](FixtureRestaurant &r) { return floor(r); };
    const auto quiet = [](FixtureRestaurant &) { return Look{}; };

    registry.add(entry(QStringLiteral("waiter.tables"), busy,
                       [](screens::Context &c) { return new WaiterShell(c.restaurant.container()); }));
    registry.add(entry(QStringLiteral("waiter.tables.error"), [](FixtureRestaurant &r) {
        Look look = floor(r);
        // Keeps the orders of floor(), so the picture shows the error together with the tables
        // delivered before it.
        look.failing = true;
        return look;
    }, [](screens::Context &c) { return new WaiterShell(c.restaurant.container()); }));

    const auto shell = [](screens::Context &c) -> QWidget * { return new WaiterShell(c.restaurant.container()); };
    // Used without a null check below, so the shell has to contain its header as soon as it is
    // built.
    const auto header = [](QWidget *s) { return s->findChild<TablesHeader *>(); };
    registry.add(entry(QStringLiteral("waiter.zonePicker"), busy, shell,
                       [header](screens::Context &, QWidget *s) { header(s)->openZonePicker(); }));
    registry.add(entry(QStringLiteral("waiter.notifications"), busy, shell,
                       [header](screens::Context &, QWidget *s) { header(s)->openNotifications(); }));
    // Same step as the entry before it, on the look without orders.
    registry.add(entry(QStringLiteral("waiter.notifications.clear"), quiet, shell,
                       [header](screens::Context &, QWidget *s) { header(s)->openNotifications(); }));
    registry.add(entry(QStringLiteral("waiter.profile"), busy, shell,
                       [header](screens::Context &, QWidget *s) { header(s)->openProfile(); }));
    // Adds a picture of the open profile sheet and then runs `show` on it. The entry holds its own
    // copy of `show`, which is called after this function has returned. When the sheet did not
    // open, `show` is skipped.
    const auto profileWith = [registry = &registry, busy, shell](const QString &name, auto show) {
        registry->add(entry(name, busy, shell, [show](screens::Context &c, QWidget *s) {
            if (ProfileSheet *sheet = openedProfile(c, s)) show(c, sheet);
        }));
    };
    profileWith(QStringLiteral("waiter.profile.connected"), [](screens::Context &c, ProfileSheet *) {
        // Static, so the server is still listening after this step returns and the printer still
        // counts as connected when the picture is taken.
        static QTcpServer loopback;
        // Listens once, however often the picture is drawn. Port 0 lets the system pick a free
        // port, which serverPort() then reports.
        if (!loopback.isListening()) loopback.listen(QHostAddress::LocalHost, 0);
        auto &printer = c.restaurant.container().notifier(printerServiceProvider);
        // Connects through the real service and waits until that is done, so the sheet shows a
        // connected printer and not one on its way.
        QCoro::waitFor(printer.connectWifiPrinter(QStringLiteral("127.0.0.1"), loopback.serverPort()));
        QCoreApplication::processEvents();
    });
    // A scan on a machine without an adapter (a real one here would log the missing Bluetooth stack).
    profileWith(QStringLiteral("waiter.profile.noBluetooth"), [](screens::Context &, ProfileSheet *sheet) {
        // Hands the state straight to the sheet and leaves the printing service out of it. The
        // scan pictures below do the same.
        sheet->showPrinter(scanState(PrinterConnectionStatus::error, {},
                                     QStringLiteral("This device does not support Bluetooth Low Energy.")));
    });
    const QStringList printers{QStringLiteral("RPP02N"), QStringLiteral("MTP-II"), QStringLiteral("Printer_4B1C")};
    // Scanning with nothing found yet. The next picture is the same state with three printers in
    // the list.
    profileWith(QStringLiteral("waiter.profile.scanning"), [](screens::Context &, ProfileSheet *sheet) {
        sheet->showPrinter(scanState(PrinterConnectionStatus::scanning, {}));
    });
    profileWith(QStringLiteral("waiter.profile.devices"), [printers](screens::Context &, ProfileSheet *sheet) {
        sheet->showPrinter(scanState(PrinterConnectionStatus::scanning, printers));
    });
    // The first name of the list, RPP02N, becomes the device being connected, and all three stay
    // listed.
    profileWith(QStringLiteral("waiter.profile.connecting"), [printers](screens::Context &, ProfileSheet *sheet) {
        sheet->showPrinter(scanState(PrinterConnectionStatus::connecting, printers));
    });
    profileWith(QStringLiteral("waiter.profile.permission"), [](screens::Context &, ProfileSheet *sheet) {
        sheet->showPrinter(scanState(PrinterConnectionStatus::error, {},
                                     QStringLiteral("Bluetooth permission denied. Enable it in device settings.")));
    });
    profileWith(QStringLiteral("waiter.profile.wifi"), [](screens::Context &, ProfileSheet *sheet) {
        tap(sheet, QStringLiteral("profileSheet.wifiPrinter"));
    });
    profileWith(QStringLiteral("waiter.profile.wifiError"), [](screens::Context &c, ProfileSheet *sheet) {
        tap(sheet, QStringLiteral("profileSheet.wifiPrinter"));
        // Looked for from the window, because the form opened by the first tap need not be inside
        // the sheet. Nothing is typed before connecting.
        tap(&c.window, QStringLiteral("wifiPrinter.connect"));
    });
    // The cast holds because `shell` builds a WaiterShell. Tab 1 is the orders tab, tab 2 further
    // down the history.
    registry.add(entry(QStringLiteral("waiter.ordersTab"), busy, shell,
                       [](screens::Context &, QWidget *s) { static_cast<WaiterShell *>(s)->selectTab(1); }));
    // A parcel, a voice note without lines and an order the till billed before it was served.
    registry.add(entry(QStringLiteral("waiter.ordersTab.kinds"), [](FixtureRestaurant &r) {
        // Starts from floor() for the seat and followed orders. Only the live list is replaced, at
        // the end.
        Look look = floor(r);
        WaiterOrder parcel = round(r, "WO-6", OrderStatus::preparing, 3, 1, 6, "0045");
        parcel.orderType = QStringLiteral("Parcel");
        parcel.customerName = QStringLiteral("Meera");
        WaiterOrder voice = round(r, "WO-7", OrderStatus::placed, 6, 2, 1, "0046");
        // Without lines, the note's address and its length of 9,000 ms are all the order has to
        // show.
        voice.items.clear();
        voice.voiceRecordingUrl = QStringLiteral("http://127.0.0.1:8765/voice/WO-7.m4a");
        voice.voiceRecordingDurationMs = 9'000;
        WaiterOrder billed = round(r, "WO-8", OrderStatus::ready, 7, 1, 25, "0047");
        // The status stays ready; the bill number alone marks the order as billed.
        billed.billNumber = r.billNumber(12);
        // Youngest first, at 1, 6 and 25 minutes.
        look.active = {voice, parcel, billed};
        return look;
    }, shell, [](screens::Context &, QWidget *s) { static_cast<WaiterShell *>(s)->selectTab(1); }));
    registry.add(entry(QStringLiteral("waiter.ordersTab.empty"), quiet, shell,
                       [](screens::Context &, QWidget *s) { static_cast<WaiterShell *>(s)->selectTab(1); }));
    registry.add(entry(QStringLiteral("waiter.tables.emptyFilter"), busy, shell, [](screens::Context &c, QWidget *) {
        // The filter changes on a shell that is already built, as when the waiter picks it. The
        // event pass after it lets the tables update before the picture.
        c.restaurant.container().notifier(features::waiter::tableFilterProvider).setState(
            features::waiter::TableFilter::reserved);
        QCoreApplication::processEvents();
    }));
    // Shows the five orders of floor() as billed copies. The entry after it has no orders and so
    // no history.
    registry.add(entry(QStringLiteral("waiter.historyTab.cards"), busy, shell,
                       [](screens::Context &, QWidget *s) { static_cast<WaiterShell *>(s)->selectTab(2); }));
    registry.add(entry(QStringLiteral("waiter.historyTab"), quiet, shell,
                       [](screens::Context &, QWidget *s) { static_cast<WaiterShell *>(s)->selectTab(2); }));

    // The order screen and the order's confirmation are pages pushed over the tables.
    registry.addPushed(entry(QStringLiteral("waiter.order.menu"), busy, [](screens::Context &c) {
        // Filled before the screen is built, so the screen starts with these lines.
        fillCart(c.restaurant);
        return orderScreen(c);
    }));
    registry.addPushed(entry(QStringLiteral("waiter.order.menu.parcel"), busy, [](screens::Context &c) {
        fillCart(c.restaurant);
        // Table and seat match those of orderScreen(); only the order type differs. Context and
        // customer name are both set before the screen is built.
        c.restaurant.container().notifier(orderContextProvider).setState(OrderContext{2, 1, OrderType::parcel});
        c.restaurant.container().notifier(parcelCustomerNameProvider).setState(QStringLiteral("Meera"));
        return orderScreen(c);
    }));
    registry.addPushed(entry(QStringLiteral("waiter.order.menu.empty"), quiet, [](screens::Context &c) {
        // No dish belongs to this category, so the list is empty although the menu itself is
        // loaded.
        c.restaurant.container().notifier(waiterSelectedCategoryProvider).setState(QStringLiteral("no-such-category"));
        return orderScreen(c);
    }));
    registry.addPushed(
        entry(QStringLiteral("waiter.order.voice"), quiet, orderScreen, [](screens::Context &, QWidget *s) {
            // The tab starts recording when shown; the idle picture drops that recording again.
            static_cast<OrderTakingScreen *>(s)->setTab(OrderTakingScreen::voiceTab);
            // Cancels silently, so no "Recording cancelled." message covers the idle view. If the
            // recorder were still starting, the controller would drop the recording when it
            // answers.
            static_cast<OrderTakingScreen *>(s)->voice()->controller()->setActive(false);
        }));
    registry.addPushed(
        entry(QStringLiteral("waiter.order.voice.recording"), quiet, orderScreen, [](screens::Context &, QWidget *s) {
            // Showing the tab is enough to start recording, and nothing stops it before the
            // picture.
            static_cast<OrderTakingScreen *>(s)->setTab(OrderTakingScreen::voiceTab);
        }));
    registry.addPushed(
        entry(QStringLiteral("waiter.order.voice.ready"), quiet, orderScreen, [](screens::Context &c, QWidget *s) {
            auto *screen = static_cast<OrderTakingScreen *>(s);
            screen->setTab(OrderTakingScreen::voiceTab);
            // Puts 4,000 ms on the recording before the tap that stops it. Below 400 ms the
            // controller would delete the note and go back to idle instead of ready.
            c.restaurant.clock().advance(4'000);
            screen->voice()->controller()->tapMic();
        }));
    registry.addPushed(entry(
        QStringLiteral("waiter.order.voice.error"),
        [](FixtureRestaurant &) {
            Look look;
            // The start fails, not the permission, so the picture shows the recorder with the
            // "Could not start recording" flash rather than the view for a refused microphone.
            look.refuseMic = true;
            return look;
        },
        orderScreen,
        [](screens::Context &, QWidget *s) {
            static_cast<OrderTakingScreen *>(s)->setTab(OrderTakingScreen::voiceTab);
        }));
    registry.addPushed(
        entry(QStringLiteral("waiter.order.history"), busy, orderScreen, [](screens::Context &, QWidget *s) {
            static_cast<OrderTakingScreen *>(s)->setTab(OrderTakingScreen::historyTab);
        }));
    registry.addPushed(
        entry(QStringLiteral("waiter.order.history.live"), busy, orderScreen, [](screens::Context &, QWidget *s) {
            auto *screen = static_cast<OrderTakingScreen *>(s);
            screen->setTab(OrderTakingScreen::historyTab);
            // The switch sits in the history tab itself, which is looked up because the screen was
            // only told which tab to show.
            if (auto *history = screen->findChild<OrderHistoryTab *>()) history->setShowLive(true);
        }));
    registry.addPushed(
        entry(QStringLiteral("waiter.order.history.empty"), quiet, orderScreen, [](screens::Context &, QWidget *s) {
            static_cast<OrderTakingScreen *>(s)->setTab(OrderTakingScreen::historyTab);
        }));

    registry.addPushed(entry(QStringLiteral("waiter.review"), busy, orderScreen, [](screens::Context &c, QWidget *s) {
        // The lines go in after the screen is built but before the review opens.
        fillCart(c.restaurant);
        static_cast<OrderTakingScreen *>(s)->openReview();
    }));
    registry.addPushed(
        entry(QStringLiteral("waiter.review.voiceOnly"), quiet, orderScreen, [](screens::Context &c, QWidget *s) {
            // Sets both providers by hand, as the controller does after a recording. No sound file
            // is made, and the cart stays empty.
            c.restaurant.container()
                .notifier(voiceRecordingPathProvider)
                .setState(QStringLiteral("/tmp/waiter_voice_1.m4a"));
            c.restaurant.container().notifier(voiceRecordingDurationMsProvider).setState(7'400);
            static_cast<OrderTakingScreen *>(s)->openReview();
        }));
    registry.addPushed(
        entry(QStringLiteral("waiter.review.both"), busy, orderScreen, [](screens::Context &c, QWidget *s) {
            fillCart(c.restaurant);
            // Same two entries as for the voice-only review, here next to a filled cart and with a
            // longer note of 12,300 ms.
            c.restaurant.container()
                .notifier(voiceRecordingPathProvider)
                .setState(QStringLiteral("/tmp/waiter_voice_1.m4a"));
            c.restaurant.container().notifier(voiceRecordingDurationMsProvider).setState(12'300);
            static_cast<OrderTakingScreen *>(s)->openReview();
        }));
    registry.addPushed(entry(
        QStringLiteral("waiter.review.saving"),
        [](FixtureRestaurant &r) {
            Look look = floor(r);
            // The order's write gets no answer, so the confirm below leaves the review in its
            // saving state.
            look.holdWrites = true;
            return look;
        },
        orderScreen,
        [](screens::Context &c, QWidget *s) {
            fillCart(c.restaurant);
            static_cast<OrderTakingScreen *>(s)->openReview();
            // Lets the review finish opening before it is looked up.
            QCoreApplication::processEvents();
            if (auto *review = c.window.findChild<CartReviewSheet *>()) review->confirm();
            // Lets the saving state reach the sheet. The order itself is still waiting in
            // create().
            QCoreApplication::processEvents();
        }));
    // No dishes and no voice note: the review opens on its empty state.
    registry.addPushed(
        entry(QStringLiteral("waiter.review.empty"), quiet, orderScreen,
              [](screens::Context &, QWidget *s) { static_cast<OrderTakingScreen *>(s)->openReview(); }));
    registry.addPushed(
        entry(QStringLiteral("waiter.variationPicker"), quiet, orderScreen, [](screens::Context &c, QWidget *s) {
            // Opens the picker for the first dish that has sizes and stops there. A menu without
            // sizes leaves the plain order screen.
            for (const MenuItem &item : c.restaurant.menuItems()) {
                if (item.variations.empty()) continue;
                showWaiterVariationPicker(s, c.restaurant.container(), item);
                break;
            }
        }));
    registry.addPushed(
        entry(QStringLiteral("waiter.parcelDialog"), quiet, orderScreen,
              [](screens::Context &, QWidget *s) { OverlayHost::of(s)->push(new ParcelCustomerDialog); }));

    // One confirmation picture per status. The suffix completes the name, so "ready" becomes
    // waiter.orderSent.ready.
    for (const auto &[suffix, status] : {std::pair{"placed", OrderStatus::placed},
                                         std::pair{"preparing", OrderStatus::preparing},
                                         std::pair{"ready", OrderStatus::ready},
                                         std::pair{"served", OrderStatus::served}}) {
        registry.addPushed(entry(
            QStringLiteral("waiter.orderSent.") + QLatin1String(suffix),
            [status](FixtureRestaurant &r) {
                Look look = floor(r);
                // floor() has filled the followed order, so it can be dereferenced. The live list
                // keeps WO-1 as preparing.
                look.followed->status = status;
                return look;
            },
            [](screens::Context &c) {
                return new OrderSuccessScreen(DetailsInputs{2, 1, QStringLiteral("WO-1"), 3, 650},
                                              c.restaurant.container());
            }));
    }
    registry.addPushed(entry(
        QStringLiteral("waiter.orderSent.queued"),
        [](FixtureRestaurant &r) {
            Look look = floor(r);
            // An order still waiting on the tablet has no number yet, so the number is taken away
            // and the queued flag set together.
            look.followed->orderNumber.reset();
            look.queued = true;
            return look;
        },
        [](screens::Context &c) {
            return new OrderSuccessScreen(DetailsInputs{2, 1, QStringLiteral("WO-1"), 3, 650},
                                          c.restaurant.container());
        }));
    // The followed order is left as floor() made it, so the details show WO-1 while it is being
    // prepared.
    registry.addPushed(entry(
        QStringLiteral("waiter.orderDetails"), busy,
        [](screens::Context &c) {
            return new OrderSuccessScreen(DetailsInputs{2, 1, QStringLiteral("WO-1"), 3, 650},
                                          c.restaurant.container());
        },
        [](screens::Context &, QWidget *s) { static_cast<OrderSuccessScreen *>(s)->openDetails(); }));

    registry.addPushed(entry(QStringLiteral("waiter.seatBill"), busy, orderScreen, [](screens::Context &c, QWidget *s) {
        // Builds the orders again, as the look used at sign-in is not kept. The sheet gets the
        // list directly: WO-5 and WO-1 on one bill.
        const Look look = floor(c.restaurant);
        SeatBillSheet::open(s, c.restaurant.container(), look.seat, 2, 1);
    }));
    // India: a total with paise, rounded to the rupee on the card, and the UPI code to pay it.
    screens::Entry roundOff = entry(QStringLiteral("waiter.seatBill.roundOff"), busy, orderScreen,
                                    [](screens::Context &c, QWidget *s) {
                                        // Changes a copy of the seat's orders, so only this sheet
                                        // sees the new price.
                                        std::vector<WaiterOrder> seat = floor(c.restaurant).seat;
                                        // Touches only the first line of WO-5. The other lines
                                        // keep the menu's prices, and the total changes with this
                                        // one.
                                        seat.front().items.front().price = 135;
                                        seat.front().items.front().quantity = 1;
                                        SeatBillSheet::open(s, c.restaurant.container(), seat, 2, 1);
                                    });
    // Limits the picture to one region, since rounding and the payment code belong to it.
    roundOff.regions = {QStringLiteral("IN")};
    registry.addPushed(std::move(roundOff));
    // The UAE with prices that hold their VAT.
    screens::Entry inclusive = entry(QStringLiteral("waiter.seatBill.inclusive"), busy, orderScreen,
                                     [](screens::Context &c, QWidget *s) {
                                         // Runs the change to its end before the sheet opens, so
                                         // the bill is worked out with the new setting. The lambda
                                         // may capture by reference because it lives until
                                         // runToEnd() returns.
                                         c.restaurant.runToEnd([&]() -> QCoro::Task<> {
                                             co_await c.restaurant.container().notifier(settingsProvider).setVatInclusive(true);
                                         }());
                                         SeatBillSheet::open(s, c.restaurant.container(), floor(c.restaurant).seat, 2, 1);
                                     });
    inclusive.regions = {QStringLiteral("AE")};
    registry.addPushed(std::move(inclusive));
    registry.addPushed(
        entry(QStringLiteral("waiter.closePayment"), busy, orderScreen, [](screens::Context &c, QWidget *s) {
            // The region is dereferenced without a check, so it has to be loaded by the time the
            // dialog opens.
            OverlayHost::of(s)->push(new ClosePaymentDialog(650, *c.restaurant.container().read(regionProvider)));
        }));
    // Table 2 has WO-1 and WO-5 on seat 1 and WO-2 on seat 3, so the sheet covers more than one
    // seat.
    registry.addPushed(
        entry(QStringLiteral("waiter.tableBills"), busy, orderScreen,
              [](screens::Context &c, QWidget *s) { TableBillsSheet::open(s, c.restaurant.container(), 2); }));
    // PRINT BILL on a tablet without a printer: the sheet's message.
    registry.addPushed(
        entry(QStringLiteral("waiter.tableBills.message"), busy, orderScreen, [](screens::Context &c, QWidget *s) {
            TableBillsSheet *sheet = TableBillsSheet::open(s, c.restaurant.container(), 2);
            // findChild() returns a single match even when several buttons share the name, and one
            // press is enough for the message.
            tap(sheet, names::kSeatBillPrint);
        }));
    // The look has no orders at all, so table 9 has nothing to bill.
    registry.addPushed(
        entry(QStringLiteral("waiter.tableBills.none"), quiet, orderScreen,
              [](screens::Context &c, QWidget *s) { TableBillsSheet::open(s, c.restaurant.container(), 9); }));
}
