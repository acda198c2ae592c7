#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QLabel;
class QWidget;

// The application's one icon set: Material Icons, packed in the program like the other typefaces.
// Every control that shows an icon draws it through here, in a colour of AppColors; only the
// emojis an owner picked for a category stay emojis.
struct Icon {
    // The glyphs in use, by their place in the typeface.
    enum Name : char16_t {
        accountBalance = 0xe84f,
        add = 0xe145,
        addCircle = 0xe148,
        adminPanel = 0xef3d,
        arrowBack = 0xe5c4,
        arrowForward = 0xe5c8,
        backup = 0xe864,
        badge = 0xea67,
        block = 0xe14b,
        barChart = 0xe26b,
        bluetooth = 0xe1a7,
        build = 0xe869,
        calendar = 0xe935,
        callSplit = 0xe0b6,
        cancel = 0xe5c9,
        cardGiftcard = 0xe8f6,
        category = 0xe574,
        chat = 0xe0b7,
        check = 0xe5ca,
        checkCircle = 0xe86c,
        circle = 0xef4a,
        chevronLeft = 0xe5cb,
        chevronRight = 0xe5cc,
        close = 0xe5cd,
        cloudDone = 0xe2bf,
        creditCard = 0xe870,
        dashboard = 0xe871,
        deleteOutline = 0xe92e,
        deliveryDining = 0xea72,
        description = 0xe873,
        devices = 0xe1b1,
        dialpad = 0xe0bc,
        doneAll = 0xe877,
        download = 0xf090,
        eco = 0xea35,
        edit = 0xe3c9,
        egg = 0xeacc,
        email = 0xe0be,
        errorOutline = 0xe001,
        eventNote = 0xe616,
        eventSeat = 0xe903,
        fiberNew = 0xe05e,
        expandLess = 0xe5ce,
        expandMore = 0xe5cf,
        filterList = 0xe152,
        fullscreen = 0xe5d0,
        fullscreenExit = 0xe5d1,
        group = 0xe7ef,
        help = 0xe8fd,
        history = 0xe889,
        hourglassEmpty = 0xe88b,
        home = 0xe88a,
        info = 0xe88e,
        inventory = 0xe1a1,
        kitchen = 0xeb47,
        language = 0xe894,
        localDrink = 0xe544,
        localFireDepartment = 0xef55,
        localOffer = 0xe54e,
        localShipping = 0xe558,
        lock = 0xe897,
        logout = 0xe9ba,
        loyalty = 0xe89a,
        menuBook = 0xea19,
        mic = 0xe029,
        micOff = 0xe02b,
        moreVert = 0xe5d4,
        moveToInbox = 0xe168,
        notifications = 0xe7f4,
        openInNew = 0xe89e,
        palette = 0xe40a,
        pause = 0xe034,
        payments = 0xef63,
        pendingActions = 0xf1bb,
        percent = 0xeb58,
        person = 0xe7fd,
        personPin = 0xe55a,
        phone = 0xe0cd,
        pictureAsPdf = 0xe415,
        place = 0xe55f,
        playArrow = 0xe037,
        pointOfSale = 0xf17e,
        priceChange = 0xf04a,
        print = 0xe8ad,
        printDisabled = 0xe9cf,
        publicGlobe = 0xe80b,
        qrCode = 0xef6b,
        receipt = 0xe8b0,
        radioChecked = 0xe837,
        radioUnchecked = 0xe836,
        receiptLong = 0xef6e,
        refresh = 0xe5d5,
        remove = 0xe15b,
        replay = 0xe042,
        restaurant = 0xe56c,
        restaurantMenu = 0xe561,
        roomService = 0xeb49,
        route = 0xeacd,
        savings = 0xe2eb,
        schedule = 0xe8b5,
        search = 0xe8b6,
        sell = 0xf05b,
        send = 0xe163,
        setMeal = 0xf1ea,
        settings = 0xe8b8,
        share = 0xe80d,
        shield = 0xe9e0,
        shoppingBasket = 0xe8cb,
        shoppingCart = 0xe8cc,
        star = 0xe838,
        stop = 0xe047,
        store = 0xe8d1,
        storefront = 0xea12,
        supportAgent = 0xf0e2,
        swapHoriz = 0xe8d4,
        sync = 0xe627,
        systemUpdate = 0xe62a,
        tableBar = 0xead2,
        tableRestaurant = 0xeac6,
        tablet = 0xe330,
        takeoutDining = 0xea74,
        timer = 0xe425,
        today = 0xe8df,
        translate = 0xe8e2,
        trendingDown = 0xe8e3,
        trendingUp = 0xe8e5,
        tune = 0xe429,
        visibility = 0xe8f4,
        volumeUp = 0xe050,
        wallet = 0xe850,
        warning = 0xe002,
        notificationsActive = 0xe7f7,
        listLines = 0xe896,
        volumeOff = 0xe04f,
        viewModule = 0xe8f0,
        viewList = 0xe8ef,
        menu = 0xe5d2,
        fire = 0xef55,
        bolt = 0xea0b,
        wifi = 0xe63e,
    };

    // The typeface's family, "Material Icons".
    static QString family();
    // The glyph as text, for a label or a painter set to font().
    static QString glyph(Name name);
    // The icon typeface at `pixelSize`.
    static QFont font(int pixelSize);
    // The glyph drawn centred in a `side` square.
    static QPixmap pixmap(Name name, const QColor &colour, int side, qreal devicePixelRatio = 1.0);
    // For buttons: the glyph in `colour`, and in the muted colour when the button is disabled.
    static QIcon icon(Name name, const QColor &colour, int side = 24);
    // A label showing the glyph at `pixelSize` in `colour` (no text style, so nothing overrides it).
    static QLabel *label(Name name, const QColor &colour, int pixelSize, QWidget *parent = nullptr);
    // The glyph's text in the icon typeface as a style-sheet fragment ("font-family: ...; font-size: ...").
    static QString css(int pixelSize);
};
