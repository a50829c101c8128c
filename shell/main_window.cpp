/*
 * Builds the main window, starts the program's database work and turns menu and toolbar commands
 * into windows. The constructor makes the menus, toolbar, background and status bar and installs
 * the database wait notice; Form_Load() then needs those widgets when it opens the database, fills
 * the bar and tidies the tables. A command handler typically sets the global flags the opened
 * window reads, clears the bar and opens the window by name through the registry, and
 * refreshCommands() greys the commands whose window is not registered. Other code writes to the
 * bar through BarPanels.
 */
#include "shell/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QIcon>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QToolBar>

#include "core/conexion.h"
#include "core/globals.h"
#include "core/modgen00.h"
#include "core/ui/barradeestadomxr.h"
#include "core/ui/form_helpers.h"
#include "core/ui/lookup_bancos.h"
#include "core/ui/lookup_tasas.h"
#include "platform/db.h"
#include "platform/messagebox.h"
#include "platform/program_end.h"
#include "platform/ui/database_wait.h"
#include "shell/about_box.h"
#include "shell/casillas_recti.h"
#include "shell/help.h"
#include "shell/startup.h"
#include "shell/version.h"
#include "shell/window_registry.h"

namespace shell {

namespace {

// While this is empty, mnuVerificarVersion_Click() uses the desktop's own browser call;
// setUrlOpener() puts another function in its place.
UrlOpener gUrlOpener;
// Set by the window's constructor and cleared by its destructor, so mainWindow() gives nullptr
// before and after the window's life.
MDIFrm* gMainWindow = nullptr;

// Converts at 15 twips to the pixel, so the 360 twips of the status bar become 24 pixels.
int px(int twips) {
    return qRound(twips / 15.0);
}

// Qt keeps override cursors on a stack and each call here pushes one. defaultPointer() pops until
// the stack is empty, so a command may call it without counting how many were pushed, including
// those left by the window it opened.
void hourglass() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}
void defaultPointer() {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

// A statement waiting for the database that another program holds: the
// hourglass, as over any other wait of the program, until it goes on.
void databaseWait(bool waiting) {
    // Pushes or pops exactly one cursor, unlike defaultPointer(), so an hourglass that a command
    // had already set is still there when the wait ends.
    if (waiting)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// The lookups and the about box are this program's own windows. A lookup
// whose load was given up (and told) is not shown.
void registerOwnWindows() {
    // A name that is already registered keeps its window, so a replacement registered beforehand
    // wins and building a second main window changes nothing.
    if (!isWindowRegistered(QStringLiteral("FrmConsTasas")))
        registerWindow(QStringLiteral("FrmConsTasas"), [](QWidget* parent) {
            FrmConsTasas window(parent);
            if (window.loaded()) window.exec();
        });
    if (!isWindowRegistered(QStringLiteral("FrmConsultas")))
        registerWindow(QStringLiteral("FrmConsultas"), [](QWidget* parent) {
            FrmConsultas window(parent);
            if (window.loaded()) window.exec();
        });
    if (!isWindowRegistered(QStringLiteral("frmAcercade")))
        registerWindow(QStringLiteral("frmAcercade"), [](QWidget* parent) {
            frmAcercade window(parent);
            window.exec();
        });
}

}  // namespace

// The toolbar's pictures, 16 x 16, drawn so that they look the same on
// every desktop.
static QIcon toolbarIcon(char kind) {
    // The letters are those of the table in buildToolbar(); a kind not handled below yields a
    // fully transparent picture. Coordinates are pixels of the 16 x 16 square.
    QPixmap pixmap(16, 16);
    // A new pixmap's contents are undefined, so it is cleared before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Draws the sheet with its folded corner. It leaves its own pen and a white brush set, so a
    // case that calls it chooses its pen afterwards and draws its mark on top.
    auto page = [&p] {
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(3, 1.5), QPointF(10, 1.5), QPointF(13, 4.5),
                                 QPointF(13, 14.5), QPointF(3, 14.5)}));
        p.drawLine(QPointF(10, 1.5), QPointF(10, 4.5));
        p.drawLine(QPointF(10, 4.5), QPointF(13, 4.5));
    };
    switch (kind) {
        case 'N':
            page();
            p.setPen(QPen(QColor(0x00, 0x80, 0x00), 2));
            p.drawLine(QPointF(8, 7), QPointF(8, 13));
            p.drawLine(QPointF(5, 10), QPointF(11, 10));
            break;
        case 'M':
            page();
            p.setPen(QPen(QColor(0xC0, 0x80, 0x00), 2.5));
            p.drawLine(QPointF(5, 13), QPointF(13, 5));
            p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
            p.drawPoint(QPointF(4.5, 13.5));
            break;
        case 'E':
            page();
            p.setPen(QPen(QColor(0xC0, 0x00, 0x00), 2));
            p.drawLine(QPointF(5, 7), QPointF(11, 13));
            p.drawLine(QPointF(11, 7), QPointF(5, 13));
            break;
        case 'I':
            p.setPen(QColor(0x40, 0x40, 0x40));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4.5, 1.5, 7, 5));
            p.setBrush(QColor(0xA0, 0xA0, 0xA0));
            p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
            p.setBrush(Qt::white);
            // Drawn after the grey body so that it covers part of it: the body spans y 6.5 to
            // 12.5, this sheet 10.5 to 14.5.
            p.drawRect(QRectF(4.5, 10.5, 7, 4));
            break;
        case 'S':
            p.setPen(QColor(0x50, 0x30, 0x10));
            p.setBrush(QColor(0xA0, 0x60, 0x20));
            p.drawRect(QRectF(2.5, 1.5, 8, 13));
            p.setPen(QPen(QColor(0x00, 0x60, 0x00), 2));
            p.drawLine(QPointF(8, 8), QPointF(15, 8));
            p.drawLine(QPointF(12, 5), QPointF(15, 8));
            p.drawLine(QPointF(12, 11), QPointF(15, 8));
            break;
        case '#':
            page();
            p.setPen(QPen(QColor(0x00, 0x00, 0x80), 1.2));
            p.drawLine(QPointF(6.5, 6), QPointF(5.5, 14));
            p.drawLine(QPointF(10, 6), QPointF(9, 14));
            p.drawLine(QPointF(4.5, 8.5), QPointF(11.5, 8.5));
            p.drawLine(QPointF(4.5, 11.5), QPointF(11.5, 11.5));
            break;
        case '?': {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x20, 0x40, 0xC0));
            p.drawEllipse(QRectF(1, 1, 14, 14));
            QFont f = QApplication::font();
            f.setBold(true);
            // A size in pixels, not points, keeps the sign inside the 14-pixel disc whatever the
            // screen's resolution.
            f.setPixelSize(12);
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
            break;
        }
        default:
            break;
    }
    return QIcon(pixmap);
}

void setUrlOpener(UrlOpener opener) {
    gUrlOpener = std::move(opener);
}

// Mouse tracking makes move events arrive with no button pressed, which the clearing of the status
// bar relies on. The strong focus policy lets the picture take the keyboard by Tab or click, and
// so lets focusInEvent() run.
BackgroundPicture::BackgroundPicture(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Picture1"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void BackgroundPicture::paintEvent(QPaintEvent*) {
    // The family's mark, stretched over a grey ground.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
    QLinearGradient band(0, 0, width(), height());
    band.setColorAt(0, QColor(0xC0, 0xC0, 0xC0));
    band.setColorAt(1, QColor(0x90, 0x98, 0xB0));
    painter.fillRect(rect(), band);
    painter.setPen(QColor(0x00, 0x00, 0x80));
    QFont big = font();
    // The text grows with the window but has a floor: at a height of 480 it is 48 points, at 100
    // it is 12 rather than 10.
    big.setPointSize(qMax(12, height() / 10));
    big.setBold(true);
    painter.setFont(big);
    // Cutting a sixth off the bottom raises the centre by a twelfth of the height, and the second
    // text below is lowered by as much. At a height of 480 the two lines are centred 40 pixels
    // above and 40 below the middle.
    painter.drawText(rect().adjusted(0, 0, 0, -height() / 6), Qt::AlignCenter,
                     QStringLiteral("Mixarel"));
    QFont small = font();
    small.setPointSize(qMax(9, height() / 22));
    small.setBold(true);
    painter.setFont(small);
    painter.setPen(QColor(0x80, 0x00, 0x00));
    painter.drawText(rect().adjusted(0, height() / 6, 0, 0), Qt::AlignCenter,
                     QStringLiteral("Zelmora"));
}

void BackgroundPicture::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMoved();
    QWidget::mouseMoveEvent(event);
}

// Marks the picture with its help topic as it gains the keyboard, so F1 finds 1003 here before it
// looks at the main window.
void BackgroundPicture::focusInEvent(QFocusEvent* event) {
    setHelpContext(this, 1003);
    QWidget::focusInEvent(event);
}

}  // namespace shell

using shell::Panel;

MDIFrm* mainWindow() {
    return shell::gMainWindow;
}

// Only builds widgets and installs hooks; the database is left to Form_Load(). The order matters
// at both ends: the program's own windows are registered first, and refreshCommands() comes last,
// when the menu and toolbar lists it walks are filled and the registrations can be seen.
MDIFrm::MDIFrm(QWidget* parent) : QMainWindow(parent) {
    shell::gMainWindow = this;
    shell::registerOwnWindows();
    platform::setDatabaseWaitNotice(shell::databaseWait);
    // A statement that waits for another program keeps the window alive
    // and, after a moment, lets the user stop waiting.
    databaseWait_ = std::make_unique<platform::WindowDatabaseWait>();
    setObjectName(QStringLiteral("MDIFrm"));
    setMouseTracking(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);

    buildMenus();
    buildToolbar();
    picture_ = new shell::BackgroundPicture(this);
    setCentralWidget(picture_);
    connect(picture_, &shell::BackgroundPicture::mouseMoved, this, &MDIFrm::backgroundMouseMove);

    // The maker's status bar: form code, period, name, document number.
    bar_ = new BarradeEstadoMXR(this);
    bar_->setObjectName(QStringLiteral("BarradeEstadoMXR1"));
    bar_->setSizeGripEnabled(false);
    bar_->setFixedHeight(shell::px(360));
    setStatusBar(bar_);
    refreshCommands();
}

// The global pointer and the wait notice are taken back only if they still belong to this window,
// so destroying an older window does not disable a newer one. The panels get the same check: core
// holds a plain pointer to an object that dies with this window, and it must not keep it.
MDIFrm::~MDIFrm() {
    if (shell::gMainWindow == this) {
        shell::gMainWindow = nullptr;
        platform::setDatabaseWaitNotice(nullptr);
    }
    if (panels_ && &core::statusPanels() == panels_.get()) core::installStatusPanels(nullptr);
}

// The object name is the key by which menuItem() and refreshCommands() find the command later, and
// the list keeps the order of creation.
QAction* MDIFrm::addItem(QMenu* menu, const QString& name, const QString& caption,
                         void (MDIFrm::*handler)()) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, handler);
    menus_.append(action);
    return action;
}

// The names given here are repeated as text in refreshCommands(). A name changed in one place only
// is not found there, and the item then silently keeps its enabled state.
void MDIFrm::buildMenus() {
    QMenuBar* bar = menuBar();
    QMenu* declaraciones = bar->addMenu(QStringLiteral("&Declaraciones"));
    addItem(declaraciones, QStringLiteral("mnuNueva"), QStringLiteral("&Nueva"),
            &MDIFrm::mnuNueva_Click);
    addItem(declaraciones, QStringLiteral("mnuModificar"), QStringLiteral("&Modificar"),
            &MDIFrm::mnuModificar_Click);
    addItem(declaraciones, QStringLiteral("mnuEliminar"), QStringLiteral("&Eliminar"),
            &MDIFrm::mnuEliminar_Click);
    declaraciones->addSeparator();
    addItem(declaraciones, QStringLiteral("mnuImprimir"), QStringLiteral("&Imprimir"),
            &MDIFrm::mnuImprimir_Click);
    declaraciones->addSeparator();
    addItem(declaraciones, QStringLiteral("mnuSalir"), QStringLiteral("&Salir"),
            &MDIFrm::mnuSalir_Click);

    QMenu* enviadas = bar->addMenu(QStringLiteral("Declaraciones &Enviadas"));
    addItem(enviadas, QStringLiteral("mnuEnvRegistrar"),
            QStringLiteral("&Registrar número de orden"), &MDIFrm::mnuEnvRegistrar_Click);
    addItem(enviadas, QStringLiteral("mnuEnvEliminar"), QStringLiteral("&Eliminar"),
            &MDIFrm::mnuEnvEliminar_Click);
    enviadas->addSeparator();
    addItem(enviadas, QStringLiteral("mnuEnvRecuperar"), QStringLiteral("Recuperar Declaración"),
            &MDIFrm::mnuEnvRecuperar_Click);
    enviadas->addSeparator();
    addItem(enviadas, QStringLiteral("mnuEnvImprimir"), QStringLiteral("&Imprimir"),
            &MDIFrm::mnuEnvImprimir_Click);

    QMenu* consultas = bar->addMenu(QStringLiteral("&Consultas"));
    addItem(consultas, QStringLiteral("mnuTasas"), QStringLiteral("&Tasas Vigentes"),
            &MDIFrm::mnuTasas_Click);
    addItem(consultas, QStringLiteral("mnuBancos"), QStringLiteral("&Bancos"),
            &MDIFrm::mnuBancos_Click);
    addItem(consultas, QStringLiteral("mnuTrabajadores"),
            QStringLiteral("&Trabajadores Independientes"), &MDIFrm::mnuTrabajadores_Click);
    addItem(consultas, QStringLiteral("mnuRetenciones"), QStringLiteral("&Retenciones de IGV"),
            &MDIFrm::mnuRetenciones_Click);
    addItem(consultas, QStringLiteral("mnuPercepciones"), QStringLiteral("&Percepciones de IGV"),
            &MDIFrm::mnuPercepciones_Click);

    QMenu* ayuda = bar->addMenu(QStringLiteral("&Ayuda"));
    addItem(ayuda, QStringLiteral("mnuContenido"), QStringLiteral("&Contenido de la Ayuda"),
            &MDIFrm::mnuContenido_Click);
    ayuda->addSeparator();
    addItem(ayuda, QStringLiteral("mnuAcerca"), QStringLiteral("&Acerca de ..."),
            &MDIFrm::mnuAcerca_Click);

    // A command on the menu bar itself.
    QAction* verificar = bar->addAction(QStringLiteral("&Verificar Versión"));
    // Added straight to the bar, it does not pass through addItem(), so its name, connection and
    // place in the list are set by hand.
    verificar->setObjectName(QStringLiteral("mnuVerificarVersion"));
    connect(verificar, &QAction::triggered, this, &MDIFrm::mnuVerificarVersion_Click);
    menus_.append(verificar);
}

void MDIFrm::buildToolbar() {
    toolbar_ = addToolBar(QStringLiteral("Toolbar1"));
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setIconSize(QSize(16, 16));
    toolbar_->setFixedHeight(shell::px(360) + 4);
    struct Button {
        char icon;        // the picture drawn for the button
        const char* tip;  // nullptr: a separating button without command
    };
    // A button's place in this table, counted from 1, is the number Toolbar1_ButtonClick() and
    // refreshCommands() use: '#' is the seventh entry and so button 7. Inserting an entry shifts
    // every number after it. An empty tip still makes a real button; only nullptr makes a
    // separator.
    const Button buttons[10] = {
        {'N', "Nueva"}, {'M', "Modifcar"}, {'E', "Eliminar"},        {'I', "Imprimir"},
        {'S', "Salir"}, {0, nullptr},      {'#', "Numero de orden"}, {0, nullptr},
        {0, nullptr},   {'?', ""},
    };
    for (int i = 0; i < 10; ++i) {
        const int index = i + 1;
        QAction* action = nullptr;
        if (!buttons[i].tip) {
            action = toolbar_->addSeparator();
        } else {
            action = toolbar_->addAction(shell::toolbarIcon(buttons[i].icon), QString());
            action->setToolTip(QString::fromUtf8(buttons[i].tip));
        }
        // Separators are named, connected and stored like the buttons. Leaving them out of
        // buttons_ would move '#' from number 7 to 6.
        action->setObjectName(QStringLiteral("Toolbar1_%1").arg(index));
        // The number is captured by value, since the loop's variable is gone by the time the
        // button is clicked.
        connect(action, &QAction::triggered, this, [this, index] { Toolbar1_ButtonClick(index); });
        buttons_.append(action);
    }
}

QAction* MDIFrm::menuItem(const QString& name) const {
    for (QAction* a : menus_)
        if (a->objectName() == name) return a;
    return nullptr;
}

QList<QAction*> MDIFrm::menus() const {
    return menus_;
}

// Takes the 1-based number: with ten entries 1 to 10 are found, while 0 and 11 give nullptr, as an
// unknown name does in menuItem().
QAction* MDIFrm::toolbarButton(int index) const {
    return index >= 1 && index <= buttons_.size() ? buttons_[index - 1] : nullptr;
}

// Ties each window name to the menu items and buttons that open it. Without FrmAbrirForm, for
// instance, three menu items and buttons 2 and 3 turn grey. Leaving, the help contents and the
// version check need no registered window and are not touched. It works on the registry as it
// stands, so it has to run again after a later registration.
void MDIFrm::refreshCommands() {
    auto enable = [this](const QString& window, std::initializer_list<const char*> items,
                         std::initializer_list<int> buttons) {
        const bool on = shell::isWindowRegistered(window);
        for (const char* item : items)
            if (QAction* a = menuItem(QString::fromLatin1(item))) a->setEnabled(on);
        for (int b : buttons)
            if (QAction* a = toolbarButton(b)) a->setEnabled(on);
    };
    enable(QStringLiteral("Frm619"), {"mnuNueva"}, {1});
    enable(QStringLiteral("FrmAbrirForm"), {"mnuModificar", "mnuEliminar", "mnuEnvEliminar"},
           {2, 3});
    enable(QStringLiteral("FrmTipPrnR"), {"mnuImprimir", "mnuEnvImprimir"}, {4});
    enable(QStringLiteral("FrmContAbrirEnv"), {"mnuEnvRegistrar", "mnuEnvRecuperar"}, {7});
    enable(QStringLiteral("FrmConsTasas"), {"mnuTasas"}, {});
    enable(QStringLiteral("FrmConsultas"), {"mnuBancos"}, {});
    enable(QStringLiteral("frmConsulta01"), {"mnuTrabajadores"}, {});
    enable(QStringLiteral("frmrepret"), {"mnuRetenciones"}, {});
    enable(QStringLiteral("frmrepper"), {"mnuPercepciones"}, {});
    enable(QStringLiteral("frmAcercade"), {"mnuAcerca"}, {});
}

// ---- Load -------------------------------------------------------------------

namespace {
// The status bar's panels as the rest of the program writes them.
class BarPanels : public core::StatusPanels {
public:
    explicit BarPanels(MDIFrm* window) : window_(window) {}
    void setPanel(core::StatusPanel panel, const QString& text) override {
        // The cast carries the bare number across, so core::StatusPanel and Panel must give the
        // same value to the same panel; a panel added to one needs the same place in the other.
        window_->setPanel(static_cast<Panel>(panel), text);
    }
    QString panel(core::StatusPanel panel) const override {
        return window_->panelText(static_cast<Panel>(panel));
    }

private:
    // Not owned. The window owns this object through panels_ and so outlives it.
    MDIFrm* window_;
};
}  // namespace

// The start-up proper, run on a window already built. Each stage rests on the one before:
// settings, then the connection, then the message table, then the bar's panels, and only then the
// statements that change data. The window is shown first, so it is already on the screen while
// these stages run.
void MDIFrm::Form_Load() {
    // Normal state, left 0, top -10, 9555 x 7320 twips; no minimize or
    // maximize box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The height is passed before the width, the reverse of the usual order.
    UbicaFormulario(this, 0, -10, 7320, 9555);
    show();

    LeeConfiguracion();
    ConectaBaseDatos();  // ends the program when the database cannot be opened
    gsFormulario = QStringLiteral("0985");
    // Reads gsFormulario, which is why the code is set just above. The parts are joined without a
    // separator after gsSysPath, so that value has to end in one; what follows it is 0985\Orvand.
    shell::setHelpFile(gsSysPath + gsFormulario + QStringLiteral("\\") + QStringLiteral("Orvand"));

    // Every message of the program is read through the message table: a
    // program that cannot open it cannot speak to its user, so the start
    // ends here, in order, with the reason.
    int failure = -1;
    // `failure` has three readings: 0 lets the load go on, a number above 0 is the database error
    // and is added to the message, and -1 means that the table did not open although no error
    // number is known.
    try {
        AbreTablaMensajes();
        if (goRsError) failure = 0;
    } catch (const platform::DbWaitGivenUp&) {
        // Should this return, `failure` is still -1 and the block below ends the program.
        startGivenUp();
    } catch (const platform::DbError& e) {
        failure = e.number();
    }
    if (failure != 0) {
        platform::MsgBox(
            QStringLiteral("No se pudo abrir la tabla de mensajes de la base de datos.") +
                (failure > 0 ? QStringLiteral("\nError ") + QString::number(failure) : QString()),
            platform::vbCritical, QStringLiteral("Error al ejecutar el módulo"));
        platform::endProgram(1);
    }

    setPanel(Panel::Documento, QString());
    setPanel(Panel::Nombre, QString());
    setPanel(Panel::Formulario, gsFormulario);
    setPanel(Panel::Periodo, QString());
    bar_->setModo(1);
    // Every window writes the panels through core's accessor.
    panels_ = std::make_unique<BarPanels>(this);
    // From here on, text other code writes through core::statusPanels() reaches this bar. The
    // object is stored in panels_ first, because core gets only a reference to it by pointer and
    // the destructor withdraws it.
    core::installStatusPanels(panels_.get());

    // The start-up's statements run only on a database the program can
    // have: one that another program still holds ends the start, as an
    // opening that fails does, with nothing changed.
    runHoldingDatabase([this] {
        // Fee-receipt rows of periods from 200801 go at every start.
        EjecutaSQL(QStringLiteral("delete from f985rdcab where periodo >= '200801'"));
        // The same limit as for the other table, so both lose the same periods. Written year
        // first, periods compare correctly as text: '200712' stays, while '200801' and '200902'
        // go.
        EjecutaSQL(QStringLiteral("delete from f985rddet where periodo >= '200801'"));

        // Precedes the title because the title shows gsVersion.
        IniciaVersion();
        setWindowTitle(QStringLiteral("0985 MXR Zelmora - v ") + gsVersion);
        // This step has its own catch inside the guarded block. An error here is dropped, while
        // one from the two deletes above leaves the block and is dealt with by
        // runHoldingDatabase().
        try {
            CargarCasillasRecti();
        } catch (const platform::DbError&) {
            // The load goes on past a failing step.
        }
    });
    gbRecuperar = false;
    // The second run, after the one in the constructor, picks up windows registered in between.
    refreshCommands();
    // Gives the keyboard to the picture, whose focus event sets the help topic F1 opens when no
    // other window is up.
    picture_->setFocus();
}

// The leading :: in the body is essential: without it the method would call itself instead of the
// global function of the same name.
void MDIFrm::IniciaVersion() {
    try {
        ::IniciaVersion();
    } catch (const platform::DbError&) {
        // The defaults stay.
    }
}

// Returns the bar to its resting state: three panels become blank, but the form panel goes back to
// gsFormulario and is not emptied.
void MDIFrm::LimpiaBarra() {
    setPanel(Panel::Documento, QString());
    setPanel(Panel::Nombre, QString());
    setPanel(Panel::Formulario, gsFormulario);
    setPanel(Panel::Periodo, QString());
}

namespace {
// Translates by name, so the two enumerations may differ in order; Nombre, for one, maps to
// PanelRazonSocial. The return after the switch catches a number outside the four, which a cast
// such as the one in BarPanels could produce.
BarradeEstadoMXR::Panel barPanel(Panel panel) {
    switch (panel) {
        case Panel::Formulario:
            return BarradeEstadoMXR::PanelFormulario;
        case Panel::Periodo:
            return BarradeEstadoMXR::PanelPeriodo;
        case Panel::Nombre:
            return BarradeEstadoMXR::PanelRazonSocial;
        case Panel::Documento:
            return BarradeEstadoMXR::PanelDocumento;
    }
    return BarradeEstadoMXR::PanelFormulario;
}
}  // namespace

void MDIFrm::setPanel(Panel panel, const QString& text) {
    bar_->setPanelText(barPanel(panel), text);
}

QString MDIFrm::panelText(Panel panel) const {
    return bar_->panelText(barPanel(panel));
}

void MDIFrm::MostrarHelp() {
    shell::showHelpContents(this);
}

// Gives the first child window found that is not hidden, at whatever depth, not necessarily the
// one with the keyboard; nullptr when there is none.
QWidget* MDIFrm::activeChild() const {
    for (QMdiSubWindow* child : findChildren<QMdiSubWindow*>())
        if (!child->isHidden()) return child;
    return nullptr;
}

// ---- Events -----------------------------------------------------------------

void MDIFrm::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program at once; nothing is written.
    event->accept();
    platform::endProgram(0);
}

void MDIFrm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Without a maximize box the window may still be maximized by the desktop, so it is put back.
    // The zero timer waits until the current change has been handled, and the state is tested
    // again because it may have changed by then. Passing `this` as context cancels the call if the
    // window is destroyed first.
    if (event->type() == QEvent::WindowStateChange && isMaximized())
        QTimer::singleShot(0, this, [this] {
            if (isMaximized()) showNormal();
        });
}

// Serves the parts of the window the picture does not cover; the tracking turned on in the
// constructor makes it run without a pressed button.
void MDIFrm::mouseMoveEvent(QMouseEvent* event) {
    backgroundMouseMove();
    QMainWindow::mouseMoveEvent(event);
}

void MDIFrm::backgroundMouseMove() {
    setPanel(Panel::Nombre, QString());
    LimpiaBarra();
}

// ---- Commands -----------------------------------------------------------------

void MDIFrm::openFresh(const QString& window) {
    shell::openWindow(window, this);
}

// The globals are the new window's input and so are set before it opens. giModo is 1 here, 2 for
// registering and recovering a sent declaration and 3 for deleting one.
void MDIFrm::mnuNueva_Click() {
    giModo = 1;
    gbHistorico = false;
    gbOrdenCambiado = false;
    shell::hourglass();
    LimpiaBarra();
    openFresh(QStringLiteral("Frm619"));
    shell::defaultPointer();
}

// Shares FrmAbrirForm with both delete commands. gsOpcion tells the chooser to open or delete and
// gbEnviadas whether it lists saved or sent declarations, so both must be set before openFresh().
void MDIFrm::mnuModificar_Click() {
    gbEnviadas = false;
    gbHistorico = false;
    gbOrdenCambiado = false;
    CerrarFormularios();
    LimpiaBarra();
    gsOpcion = QStringLiteral("Abrir");
    openFresh(QStringLiteral("FrmAbrirForm"));
}

void MDIFrm::mnuEliminar_Click() {
    gbHistorico = false;
    gbOrdenCambiado = false;
    gbEnviadas = false;
    CerrarFormularios();
    gsOpcion = QStringLiteral("Eliminar");
    LimpiaBarra();
    openFresh(QStringLiteral("FrmAbrirForm"));
}

// Shares its window with mnuEnvImprimir_Click(), the two differing only in gbEnviadas. No
// hourglass is set here; the last call removes one that the window may have left.
void MDIFrm::mnuImprimir_Click() {
    gbHistorico = false;
    gbEnviadas = false;
    LimpiaBarra();
    openFresh(QStringLiteral("FrmTipPrnR"));
    shell::defaultPointer();
}

void MDIFrm::mnuSalir_Click() {
    // Unloading the main window ends the program (see closeEvent). The end
    // comes from here, not from inside the window system's close: an end
    // that does not return must not cut through the toolkit's own frames.
    platform::endProgram(0);
}

void MDIFrm::mnuEnvRegistrar_Click() {
    gbHistorico = true;
    giModo = 2;
    gbOrdenCambiado = false;
    shell::hourglass();
    LimpiaBarra();
    openFresh(QStringLiteral("FrmContAbrirEnv"));
    shell::defaultPointer();
}

// The same chooser and option as mnuEliminar_Click(), but with gbEnviadas true, so the list holds
// sent declarations.
void MDIFrm::mnuEnvEliminar_Click() {
    giModo = 3;
    gbHistorico = false;
    gbEnviadas = true;
    CerrarFormularios();
    gsOpcion = QStringLiteral("Eliminar");
    LimpiaBarra();
    openFresh(QStringLiteral("FrmAbrirForm"));
}

// Opens the same list as mnuEnvRegistrar_Click(); gbRecuperar is what sets the two apart.
void MDIFrm::mnuEnvRecuperar_Click() {
    gbHistorico = true;
    gbRecuperar = true;
    giModo = 2;
    shell::hourglass();
    openFresh(QStringLiteral("FrmContAbrirEnv"));
    shell::defaultPointer();
    // Reset after the list returns, so that the next registration of an order number does not open
    // it for recovery.
    gbRecuperar = false;
}

void MDIFrm::mnuEnvImprimir_Click() {
    gbHistorico = false;
    gbEnviadas = true;
    LimpiaBarra();
    openFresh(QStringLiteral("FrmTipPrnR"));
    shell::defaultPointer();
}

void MDIFrm::mnuTasas_Click() {
    setPanel(Panel::Nombre, QString());
    openFresh(QStringLiteral("FrmConsTasas"));
}

void MDIFrm::mnuBancos_Click() {
    CerrarFormularios();
    shell::hourglass();
    openFresh(QStringLiteral("FrmConsultas"));
    shell::defaultPointer();
}

void MDIFrm::mnuTrabajadores_Click() {
    shell::openWindow(QStringLiteral("frmConsulta01"), this);
}
void MDIFrm::mnuRetenciones_Click() {
    shell::openWindow(QStringLiteral("frmrepret"), this);
}
void MDIFrm::mnuPercepciones_Click() {
    shell::openWindow(QStringLiteral("frmrepper"), this);
}
void MDIFrm::mnuContenido_Click() {
    MostrarHelp();
}
void MDIFrm::mnuAcerca_Click() {
    shell::openWindow(QStringLiteral("frmAcercade"), this);
}

void MDIFrm::mnuVerificarVersion_Click() {
    const QString address =
        shell::versionCheckAddress(shell::downloadAddress(), gsVersion, gsFechaVersion);
    // With no address to check there is nothing to open or to tell, so the command ends silently.
    if (address.isEmpty()) return;
    // Only a secure web address goes to the browser.
    bool opened = false;
    if (shell::isOpenableAddress(address)) {
        // Strict mode refuses a malformed address, where Qt's tolerant mode would try to mend it.
        const QUrl url(address, QUrl::StrictMode);
        // The result of the opener, installed or the desktop's, decides whether the user is shown
        // the address below.
        opened = shell::gUrlOpener ? shell::gUrlOpener(url) : QDesktopServices::openUrl(url);
    }
    // Without a browser, or for an address it is not given, the user gets
    // the address to open by hand.
    if (!opened)
        platform::MsgBox(QStringLiteral("No se pudo abrir el navegador de Internet. Para verificar "
                                        "la versión, ingrese a la siguiente dirección:\n\n") +
                             address,
                         platform::vbExclamation, windowTitle());
}

// The number is the 1-based place in buildToolbar()'s table. Buttons 1 to 4 carry their own steps
// and do not call the menu handlers, so a change made in those handlers does not reach the
// toolbar; button 7 does call its menu handler.
void MDIFrm::Toolbar1_ButtonClick(int index) {
    switch (index) {
        case 1:
            giModo = 1;
            shell::hourglass();
            LimpiaBarra();
            openFresh(QStringLiteral("Frm619"));
            shell::defaultPointer();
            break;
        case 2:
            gbEnviadas = false;
            CerrarFormularios();
            LimpiaBarra();
            gsOpcion = QStringLiteral("Abrir");
            openFresh(QStringLiteral("FrmAbrirForm"));
            break;
        case 3:
            gbEnviadas = false;
            CerrarFormularios();
            gsOpcion = QStringLiteral("Eliminar");
            openFresh(QStringLiteral("FrmAbrirForm"));
            // Comes after the chooser here, so text left on the bar by then is cleared too.
            LimpiaBarra();
            break;
        case 4:
            gbEnviadas = false;
            LimpiaBarra();
            openFresh(QStringLiteral("FrmTipPrnR"));
            shell::defaultPointer();
            break;
        case 5:
            // Closes the connection and ends the program.
            CierraBaseDatos();
            // No break follows because endProgram() does not return; if it did, control would run
            // on into button 7.
            platform::endProgram(0);
        case 7:
            mnuEnvRegistrar_Click();
            break;
        case 10:
            MostrarHelp();
            break;
        default:
            break;  // buttons 6, 8 and 9 have no command
    }
}
