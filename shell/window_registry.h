// The windows that the main window's commands open. A window that another
// part of the program builds is registered here by name; until it is, the
// commands that open it write their state but stay disabled.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace shell {

// Shows a freshly loaded window modal over the parent and returns when it
// has closed.
using WindowOpener = std::function<void(QWidget* parent)>;

// Names: "Frm619" (declaration form), "FrmAbrirForm" (declaration
// chooser; reads gsOpcion), "FrmTipPrnR" (print chooser), "FrmContAbrirEnv"
// (sent declarations), "frmConsulta01" (workers query), "frmrepret" and
// "frmrepper" (listings), "FrmConsTasas", "FrmConsultas", "frmAcercade".
void registerWindow(const QString& name, WindowOpener opener);
void unregisterWindow(const QString& name);
bool isWindowRegistered(const QString& name);
// Shows the window; false when none is registered under the name. Once it
// has gone (closed, or given up before it showed), the keyboard goes back
// to the parent's window, also where the window system gives it to none.
bool openWindow(const QString& name, QWidget* parent);

}  // namespace shell
