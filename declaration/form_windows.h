// The windows that the declaration form and its lists open, by name: the
// modal windows of the boxes (modalWindowName), the detail lists' windows
// ("frmRetCab", "frmPerCab", "frmRetTercera", "frmSum", "Frm61501",
// "frmTranPer", "frmTranPercep", "frmImpTercera", "frmTransferencia",
// "frmPerDet", "frmRetDet", "Frm61502", "frmLstDetFuenteExt"...). Each
// window's own folder registers its opener; the opener gets named fields
// (the selected row's columns by name, "CasIndice") and returns a text
// (box 336's total; empty for the others). An unregistered name opens
// nothing, and the button that would open it stays disabled.
//
// No Qt Widgets here: openers that show a dialog parent it to the active
// window themselves.
#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace declaration {

using WindowFields = QVariantMap;
using FormWindowOpener = std::function<QString(const WindowFields& fields)>;

void registerFormWindow(const QString& name, FormWindowOpener opener);
void unregisterFormWindow(const QString& name);
bool isFormWindowRegistered(const QString& name);
// Shows the window and returns its text when it closes; nullopt when no
// window is registered under the name.
std::optional<QString> openFormWindow(const QString& name, const WindowFields& fields = {});

// What every opening runs inside, set by the program's windows: there, once
// the window has gone (closed, or given up before it showed), the keyboard
// goes back to the window it was opened over. Empty: the opener alone.
using FormWindowFrame = std::function<QString(const std::function<QString()>& open)>;
void setFormWindowFrame(FormWindowFrame frame);

}  // namespace declaration
