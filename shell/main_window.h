// The program's main window: menus, toolbar, background picture and the
// status bar with the form code and the declaration in hand.
#pragma once

#include <QAction>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include "core/status_panels.h"
#include "platform/ui/database_wait.h"

class BarradeEstadoMXR;
class QLabel;
class QToolBar;

namespace shell {

// The status bar's text panels.
enum class Panel { Formulario, Periodo, Nombre, Documento };

// The background under the toolbar: moving the mouse over it clears the
// status bar; focusing it sets help topic 1003.
class BackgroundPicture : public QWidget {
    Q_OBJECT
public:
    explicit BackgroundPicture(QWidget* parent = nullptr);

signals:
    void mouseMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};

// Opens an address in the system's browser (tests install a recorder).
using UrlOpener = std::function<bool(const QUrl&)>;
void setUrlOpener(UrlOpener opener);

}  // namespace shell

class MDIFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit MDIFrm(QWidget* parent = nullptr);
    ~MDIFrm() override;

    // The load: places and shows the window, opens the settings, the
    // database and the message table, purges the fee-receipt rows from
    // 200801, reads the version, sets the caption and the rectification
    // lists.
    void Form_Load();

    void IniciaVersion();
    void LimpiaBarra();
    void MostrarHelp();

    // Status bar.
    void setPanel(shell::Panel panel, const QString& text);
    QString panelText(shell::Panel panel) const;
    BarradeEstadoMXR* BarradeEstadoMXR1() const { return bar_; }

    // Menu items by object name ("mnuNueva", "mnuEnvRecuperar", ...).
    QAction* menuItem(const QString& name) const;
    QList<QAction*> menus() const;
    QToolBar* Toolbar1() const { return toolbar_; }
    // Toolbar button by its index, 1 to 10.
    QAction* toolbarButton(int index) const;
    shell::BackgroundPicture* Picture1() const { return picture_; }

    // Enables the commands whose window is registered.
    void refreshCommands();
    // The window still open over the main window (none, normally).
    QWidget* activeChild() const;

public slots:
    void mnuNueva_Click();
    void mnuModificar_Click();
    void mnuEliminar_Click();
    void mnuImprimir_Click();
    void mnuSalir_Click();
    void mnuEnvRegistrar_Click();
    void mnuEnvEliminar_Click();
    void mnuEnvRecuperar_Click();
    void mnuEnvImprimir_Click();
    void mnuTasas_Click();
    void mnuBancos_Click();
    void mnuTrabajadores_Click();
    void mnuRetenciones_Click();
    void mnuPercepciones_Click();
    void mnuContenido_Click();
    void mnuAcerca_Click();
    void mnuVerificarVersion_Click();
    void Toolbar1_ButtonClick(int index);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption,
                     void (MDIFrm::*handler)());
    void buildMenus();
    void buildToolbar();
    void backgroundMouseMove();
    void openFresh(const QString& window);

    QToolBar* toolbar_ = nullptr;
    QList<QAction*> buttons_;  // index 0 is button 1
    QList<QAction*> menus_;
    shell::BackgroundPicture* picture_ = nullptr;
    BarradeEstadoMXR* bar_ = nullptr;
    std::unique_ptr<core::StatusPanels> panels_;  // the bar as core's status panels
    // How the program's statements wait for another program's hold.
    std::unique_ptr<platform::WindowDatabaseWait> databaseWait_;
};

// The main window of the run (nullptr before the start-up shows it).
MDIFrm* mainWindow();
