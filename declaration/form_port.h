// What the declaration model asks of its window: focus moves, tab
// switches, the hourglass, the clipboard and the modal windows that open
// from a box. Messages do not go through here: they go through the
// message-box facade (platform::MsgBox) with the form's caption as title.
#pragma once

#include <QString>

namespace declaration {

enum class TabStrip { SSTab1, SSTab2 };

enum class Control {
    SSTab1,       // the main tab strip (a locked box hands the focus to it)
    CmdGrabar,    // the Grabar button
    NextField,    // the next control in tab order (the Tab keystroke of EnviaTab)
    TxtTasaVen,   // the sales agreement rate
    MkePeriodo,   // the period mask
    TxtVerifica,  // the verification characters of the order number
    TxtNumRuc,    // the RUC box of an existing declaration
    CmbRuc,       // the taxpayer combo of a new declaration
};

// The control's name ("MkePeriodo"), for traces and messages.
inline QString focusName(Control control) {
    static const char* names[] = {"SSTab1",     "CmdGrabar",   "NextField", "TxtTasaVen",
                                  "MkePeriodo", "TxtVerifica", "TxtNumRuc", "CmbRuc"};
    return QString::fromLatin1(names[static_cast<int>(control)]);
}

enum class ModalWindow {
    FrmCoeficiente,      // IGV proportion assistant (box 173)
    frmcoef1,            // income-tax coefficient assistant (box 380)
    frmAsisIgv,          // IGV box assistant, given the box as CasIndice
    frmAsi301,           // box 301 assistant of a cooperative partner
    frmAsi127,           // box 127 assistant
    frmLstDetFuenteExt,  // excess payments of box 336
    FrmUBIGEO,           // location window (writes gsUbigeo, gsDesUbigeo)
    FrmConsist,          // the validation's messages (reads gsArchivoRep)
};

// The window's name in the form's window registry (form_windows.h).
inline QString modalWindowName(ModalWindow window) {
    static const char* names[] = {"FrmCoeficiente", "frmcoef1",  "frmAsisIgv",
                                  "frmAsi301",      "frmAsi127", "frmLstDetFuenteExt",
                                  "FrmUBIGEO",      "FrmConsist"};
    return QString::fromLatin1(names[static_cast<int>(window)]);
}

class FormPort {
public:
    virtual ~FormPort() = default;
    virtual void focusBox(int box) = 0;
    virtual void focusControl(Control control) = 0;
    // Brings a tab to the front (the strip's click handler runs).
    virtual void selectTab(TabStrip strip, int tab) = 0;
    virtual void setHourglass(bool on) = 0;
    virtual void clearClipboard() = 0;
    // Shows a window modally and returns when it closes. For
    // frmLstDetFuenteExt the result is its TxtTotalEmpresas text; for
    // FrmUBIGEO it is what the window wrote into the zone label lblZona
    // (empty when it wrote nothing: then it enabled no label either); for
    // the others it is unused. `casIndice` is the box for frmAsisIgv.
    virtual QString showModal(ModalWindow window, int casIndice = 0) = 0;
    // A box's text or look changed (a view may repaint it).
    virtual void boxChanged(int /*box*/) {}
};

// A port that does nothing (a model without a window).
class NullFormPort : public FormPort {
public:
    void focusBox(int) override {}
    void focusControl(Control) override {}
    void selectTab(TabStrip, int) override {}
    void setHourglass(bool) override {}
    void clearClipboard() override {}
    QString showModal(ModalWindow, int) override { return {}; }
};

}  // namespace declaration
