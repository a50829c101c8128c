/*
 * Builds the fee-receipt dialog's window and keeps it in step with its ReceiptDialog model. The
 * constructor places the controls, connects the ports, loads the model and fills the combos; the
 * first showing then runs the model's activation. Later events go to the model through act and are
 * followed by sync, which redraws states, combos, options and window size. The names given to
 * edit, combo and options are the keys under which the model and the mirror know each control, so
 * they must agree on both sides.
 */
#include "receipts/ui/frm61502.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>

#include "core/ui/combo_width.h"
#include "core/ui/form_helpers.h"
#include "receipts/ui/bound_edit.h"

namespace receipts::ui {

using Kind = ControlMirror::Kind;

namespace {

// Enter in an option group moves on, as the dialog's key handling says.
class EnterFilter : public QObject {
public:
    // The filter belongs to the parent it is given, here the option button it watches, and goes
    // with it.
    EnterFilter(std::function<void(int&)> handler, QObject* parent)
        : QObject(parent), handler_(std::move(handler)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return is the main key and Enter the one on the number pad; both count. Other keys go on
        // to the button, so the arrows and the space bar work as usual.
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        // The handler takes a key by reference as the text boxes' handler does, but what it leaves
        // there is not used.
        int ascii = 13;
        handler_(ascii);
        // The key stops here, so it can't also press the dialog's default button.
        return true;
    }

private:
    std::function<void(int&)> handler_;
};

}  // namespace

Frm61502::Frm61502(ReceiptDialog& model, QWidget* parent) : QDialog(parent), model_(model) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    auto label = [&](const char* name, const QString& text, QWidget* parent, int l, int t,
                     Kind kind = Kind::Static, int w = -1, int h = -1) {
        auto* lb = new QLabel(text, parent);
        mirror_.add(QLatin1String(name), lb, kind, l, t, w, h);
        return lb;
    };
    auto bordered = [](QLabel* lb) {
        lb->setFrameShape(QFrame::Panel);
        lb->setFrameShadow(QFrame::Sunken);
    };

    bordered(label("Label11", QString(), this, 360, 120, Kind::ModelCaption, 4935, 255));

    // This frame and fraMontos share their space with fraDietas, which starts at the same point
    // (360, 480) and reaches down to 4395. The model's visible flags decide which of them are
    // seen.
    auto* fraRecibo = new QGroupBox(QStringLiteral("Recibo por Honorarios"), this);
    mirror_.add("fraRecibo", fraRecibo, Kind::Static, 360, 480, 4935, 2175);
    label("Label16", QStringLiteral("Tipo           : "), fraRecibo, 120, 240);
    combo("cmbDocRet", fraRecibo, 1320, 240, 495, 315, &ReceiptDialog::cmbDocRet_Click);
    label("lbldocret", QString(), fraRecibo, 2280, 240, Kind::ModelCaption, 2415, 315);
    label("Label1", QStringLiteral("Serie          :"), fraRecibo, 120, 600);
    edit("TxtNum_Ser", fraRecibo, 1320, 600, 855, 315);
    label("Label2", QStringLiteral("Número      :"), fraRecibo, 120, 990);
    edit("TxtNum_Rec", fraRecibo, 1320, 1005, 1215, 315);
    label("Label3", QStringLiteral("F. Emisión  :"), fraRecibo, 120, 1440);
    BoundEdit* fecha = edit("mskFec_Emi", fraRecibo, 1320, 1395, 1215, 315);
    // The part after the semicolon makes the underscore the blank character, so an empty box reads
    // "__/__/____". The mirror takes underscores out of a text before setting it in a masked box.
    fecha->setInputMask(QStringLiteral("99/99/9999;_"));
    label("Label4", QStringLiteral("Monto        :"), fraRecibo, 120, 1800);
    edit("TxtMto_Rec", fraRecibo, 1320, 1800, 1815, 315)->setAlignment(Qt::AlignRight);

    auto* fraMontos = new QGroupBox(QStringLiteral("Retenciones"), this);
    mirror_.add("fraMontos", fraMontos, Kind::Static, 360, 2640, 4935, 3375);
    label("Label5", QStringLiteral("Cuarta Categoría     :"), fraMontos, 240, 360);
    options("OptInd_Rta", "Frame3", fraMontos, 2160, 120, 2535, 615);
    // The notice ends where the rows moved down for it begin (1200), so the
    // rate's caption and box stay clear of it at any rounding of the scale.
    label("precta", QString(), fraMontos, 240, 840, Kind::ModelCaption, 4455, 360);
    label("Label6", QStringLiteral("% de Retención       :"), fraMontos, 240, 960);
    combo("CmbPor_Rta", fraMontos, 2160, 960, 735, 315, &ReceiptDialog::CmbPor_Rta_Click);
    bordered(label("lblTasa", QString(), fraMontos, 3240, 960, Kind::ModelCaption, 735, 315));
    label("Label7", QStringLiteral("Monto de Cuarta      :"), fraMontos, 240, 1320);
    // The last argument marks a box that only the program fills: it is right-aligned and drawn as
    // a display box, yet it keeps the same event handlers.
    edit("TxtMto_Rta", fraMontos, 2160, 1320, 1815, 315, true);
    label("Label8", QStringLiteral("I.E.S.                       :"), fraMontos, 240, 1800);
    options("OptInd_IES", "Frame4", fraMontos, 2160, 1680, 2535, 615);
    label("Label9", QStringLiteral("Monto IES                :"), fraMontos, 240, 2400);
    edit("TxtMto_IES", fraMontos, 2160, 2400, 1815, 315, true);
    label("preies", QString(), fraMontos, 240, 2600, Kind::ModelCaption, 4575, 255);
    auto* l10 = label("Label10",
                      QStringLiteral("Nro. de Orden del Formulario de Suspensión de retenciones:"),
                      fraMontos, 240, 2640, Kind::Static, 1800, 600);
    l10->setWordWrap(true);
    edit("TxtNum_For", fraMontos, 2160, 2880, 1215, 315);

    auto* fraDietas = new QGroupBox(QStringLiteral("Dietas"), this);
    mirror_.add("fraDietas", fraDietas, Kind::Static, 360, 480, 4935, 3915);
    label("Label12", QStringLiteral("Monto:"), fraDietas, 240, 360);
    edit("txtMtoDieta", fraDietas, 2040, 360, 1935, 285)->setAlignment(Qt::AlignRight);
    label("Label15", QStringLiteral("Cuarta Categoría     :"), fraDietas, 240, 960);
    options("OptInd_Rta_Dietas", "Frame1", fraDietas, 2040, 720, 2535, 615);
    label("Label17", QStringLiteral("% de Retención       :"), fraDietas, 300, 1560);
    combo("CmbPor_Rta_Dietas", fraDietas, 2040, 1500, 735, 315,
          &ReceiptDialog::CmbPor_Rta_Dietas_Click);
    bordered(label("lblTasaDieta", QString(), fraDietas, 3000, 1500, Kind::ModelCaption, 735, 315));
    label("Label13", QStringLiteral("Monto de Cuarta :"), fraDietas, 300, 2040);
    edit("txtCtaDieta", fraDietas, 2040, 1980, 1815, 315, true);
    label("Label18", QStringLiteral("I.E.S.                       :"), fraDietas, 300, 2640);
    options("OptInd_IES_Dietas", "Frame2", fraDietas, 2040, 2400, 2535, 615);
    label("Label14", QStringLiteral("Monto IES    :"), fraDietas, 240, 3300);
    edit("txtRetencion", fraDietas, 2040, 3300, 1275, 315, true);

    auto* aceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    mirror_.add("CmdAceptarRec", aceptar, Kind::Other, 2520, 6120, 1305, 375);
    connect(aceptar, &QPushButton::clicked, this, [this, aceptar] {
        // With the access key the focus stays in the box being edited; its leave handling has to
        // run before the receipt is accepted.
        takeFocusFirst(aceptar);
        act([&](auto& m) { m.CmdAceptarRec_Click(); });
        if (!model_.closed()) sync();
    });
    auto* salir = new QPushButton(QStringLiteral("&Salir"), this);
    mirror_.add("CmdSalirRec", salir, Kind::Other, 3960, 6120, 1305, 375);
    // Unlike Aceptar, leaving doesn't first force the focused box's leave handling, and no redraw
    // follows.
    connect(salir, &QPushButton::clicked, this,
            [this] { act([&](auto& m) { m.CmdSalirRec_Click(); }); });

    // Set before Form_Load so the model can use the ports while it loads; they capture this window
    // and hold only while it exists.
    model_.ports.focus = [this](const QString& name) {
        if (QWidget* w = mirror_.widget(name)) w->setFocus(Qt::OtherFocusReason);
    };
    model_.ports.nextField = [] { EnviaTab(QStringLiteral("TAB")); };
    model_.ports.selectAll = [this](const QString& name) {
        if (auto* e = qobject_cast<BoundEdit*>(mirror_.widget(name))) e->selectAll();
    };
    // The result is Accepted for every close through this port, leaving by Salir included, so a
    // caller has to look at the model for the outcome.
    model_.ports.close = [this] { QDialog::done(QDialog::Accepted); };
    // A single control change draws nothing by itself; sync shows all of an event's changes
    // together.
    model_.controls.changed = [](const QString&) {};

    model_.Form_Load();
    for (auto& [name, box] : combos_) {
        // Adding the first item to an empty combo makes it current; signals are blocked meanwhile,
        // and the sync below puts the model's index back.
        QSignalBlocker block(box);
        // Any name other than the first two falls to the Dietas combo, so a further combo needs
        // its own branch both here and in sync.
        const ComboState& c = name == QLatin1String("cmbDocRet")    ? model_.cmbDocRet
                              : name == QLatin1String("CmbPor_Rta") ? model_.CmbPor_Rta
                                                                    : model_.CmbPor_Rta_Dietas;
        for (const QString& item : c.items) box->addItem(item);
        FijaAnchoCombo(this, box, 40);
    }
    setWindowTitle(model_.caption());
    sync();
}

// Creates a text box, registers it with the mirror under its name and passes its events to the
// model. After each event the window is redrawn, because one box's change can alter others.
BoundEdit* Frm61502::edit(const QString& name, QWidget* parent, int l, int t, int w, int h,
                          bool displayOnly) {
    auto* e = new BoundEdit(parent);
    mirror_.add(name, e, displayOnly ? Kind::DisplayOnly : Kind::Edit, l, t, w, h);
    if (displayOnly) e->setAlignment(Qt::AlignRight);
    // Which clipboard ways are guarded depends on the box; one with neither trigger keeps its
    // normal keys and context menu.
    const ClipboardTriggers triggers = ReceiptDialog::clipboardTriggers(name);
    if (triggers.keys || triggers.rightButton) {
        e->installEventFilter(new ClipboardGuard(triggers.keys, triggers.rightButton, e));
        e->setContextMenuPolicy(Qt::PreventContextMenu);
    }
    // Asked on each use, not stored, so the limit follows the model.
    e->typingLimit = [this, name] { return model_.maxLength(name); };
    e->onEdited = [this, name](const QString& text) {
        act([&](auto& m) { m.setText(name, text); });
        sync();
    };
    // The model may change the key through the reference before the box handles it.
    e->onKeyPress = [this, name](int& key) {
        act([&](auto& m) { m.KeyPress(name, key); });
        sync();
    };
    e->onGotFocus = [this, name] {
        act([&](auto& m) { m.GotFocus(name); });
        sync();
        // Selected after sync, because a text set by sync would drop the selection. Only the two
        // amount boxes select their whole text on entry.
        if (name == QLatin1String("TxtMto_Rec") || name == QLatin1String("txtMtoDieta"))
            static_cast<BoundEdit*>(mirror_.widget(name))->selectAll();
    };
    e->onLostFocus = [this, name] {
        act([&](auto& m) { m.LostFocus(name); });
        sync();
    };
    return e;
}

// Registers the combo twice: in the mirror for its place and state, and in combos_ for its items
// and index. The items come later, after Form_Load.
QComboBox* Frm61502::combo(const QString& name, QWidget* parent, int l, int t, int w, int h,
                           void (ReceiptDialog::*click)(int)) {
    auto* box = new QComboBox(parent);
    mirror_.add(name, box, Kind::Other, l, t, w, h);
    combos_[name] = box;
    // Raised by the user's choice alone, so filling the list or setting the index in code doesn't
    // reach the model.
    connect(box, &QComboBox::activated, this, [this, click](int index) {
        if (syncing_) return;
        act([&](auto& m) { (m.*click)(index); });
        sync();
    });
    return box;
}

// Builds a Si/No pair inside a plain container that has its own name in the mirror, so the model
// can hide or disable the whole pair or each option by itself.
void Frm61502::options(const QString& group, const QString& frameName, QWidget* parent, int l,
                       int t, int w, int h) {
    auto* frame = new QWidget(parent);
    mirror_.add(frameName, frame, Kind::Other, l, t, w, h);
    auto* no = new QRadioButton(QStringLiteral("No"), frame);
    auto* si = new QRadioButton(QStringLiteral("Si"), frame);
    // Each option is enabled by itself; the model keeps one selection or none.
    si->setAutoExclusive(false);
    no->setAutoExclusive(false);
    // The names end in the option's index: "OptInd_Rta(1)" is Si and "OptInd_Rta(0)" is No.
    mirror_.add(group + QStringLiteral("(1)"), si, Kind::Other, 0, 240);
    mirror_.add(group + QStringLiteral("(0)"), no, Kind::Other, 1200, 240);
    // No comes first, so the position equals the index; sync unpacks the pair in this order.
    options_[group] = {no, si};
    for (auto [button, index] : {std::pair{si, 1}, std::pair{no, 0}}) {
        connect(button, &QRadioButton::clicked, this, [this, group, index] {
            if (syncing_) return;
            // Without auto-exclusion a click on the chosen option unchecks it on screen, and a
            // click on the other leaves both checked; the sync that follows restores what the
            // model holds.
            act([&](auto& m) { m.optionClick(group, index); });
            sync();
        });
        button->installEventFilter(new EnterFilter(
            [this, group](int& key) {
                // The model gets the group's name, not the option's, so Enter acts the same on
                // either button.
                act([&](auto& m) { m.KeyPress(group, key); });
                sync();
            },
            button));
    }
}

void Frm61502::sync() {
    // Disabling or hiding the focused control moves the focus, whose handlers call sync again; the
    // nested call returns here and the outer one finishes the redraw.
    if (syncing_) return;
    syncing_ = true;
    mirror_.apply(model_.controls);
    for (auto& [name, box] : combos_) {
        const ComboState& c = name == QLatin1String("cmbDocRet")    ? model_.cmbDocRet
                              : name == QLatin1String("CmbPor_Rta") ? model_.CmbPor_Rta
                                                                    : model_.CmbPor_Rta_Dietas;
        QSignalBlocker block(box);
        // An index of -1 shows the combo with nothing chosen.
        box->setCurrentIndex(c.index);
    }
    const std::pair<QString, const OptionPair*> groups[] = {
        {QStringLiteral("OptInd_Rta"), &model_.OptInd_Rta},
        {QStringLiteral("OptInd_IES"), &model_.OptInd_IES},
        {QStringLiteral("OptInd_Rta_Dietas"), &model_.OptInd_Rta_Dietas},
        {QStringLiteral("OptInd_IES_Dietas"), &model_.OptInd_IES_Dietas}};
    for (const auto& [name, pair] : groups) {
        // at throws for an unknown name, so each group listed above must have been built by
        // options first.
        const auto [no, si] = options_.at(name);
        QSignalBlocker b1(no), b2(si);
        // Each button is set by itself, so a selection that is neither 0 nor 1 shows both options
        // off.
        no->setChecked(pair->selected == 0);
        si->setChecked(pair->selected == 1);
    }
    setWindowTitle(model_.caption());
    // The window's height in twips holds its caption and borders; the
    // buttons always fit.
    int height = tw(model_.windowHeight() - 405);
    // Read after apply, since the model may have moved the buttons. At their design place they end
    // at 6120 + 375 = 6495, and with the margin of 120 the client height is at least about 6615,
    // whatever smaller height the model gives.
    for (const char* b : {"CmdAceptarRec", "CmdSalirRec"})
        height = std::max(height, mirror_.widget(QLatin1String(b))->geometry().bottom() + tw(120));
    // Only the width is taken from fittedSize, hence the height of 0. The frames end at 360 + 4935
    // = 5295, and the margin of 120 gives 5415, the design width itself.
    setFixedSize(fittedSize(this, 5535 - 120, 0).width(), height);
    syncing_ = false;
}

// Runs the model's activation at the first showing only; a show event also comes whenever the
// window is shown again.
void Frm61502::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (activated_) return;
    activated_ = true;
    act([&](auto& m) { m.Form_Activate(); });
    // Read after activation, so a topic changed by it is the one used.
    setProperty("HelpContextID", model_.helpContext());  // F1's topic
    sync();
    // The move comes after the base class has placed the dialog, which would otherwise settle the
    // position. A negative top means the model asks for none; the horizontal place is kept either
    // way.
    if (model_.windowTop() >= 0) move(x(), tw(model_.windowTop()));
}

// Escape and the title bar's close button both end up here, since QDialog's close handling calls
// reject. They act as Salir does, and the window stays open unless the model closes it through
// ports.close.
void Frm61502::reject() {
    act([&](auto& m) { m.CmdSalirRec_Click(); });
}

}  // namespace receipts::ui
