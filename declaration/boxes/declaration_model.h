// The declaration form's box engine without a window: the box array, the
// change cascade of box formulas, the entry and leave rules of a box, the
// stability-agreement rates, the recomputation after a rate change, the
// locations excluded from the special credit and the amount-paid warnings.
//
// Binding a form to it:
// - a box's QLineEdit shows box(n).text and its look (enabled, locked,
//   background); text the user types is passed in with typeText(n, text),
//   which runs the box's change handler and the cascade below it;
// - the widget events are forwarded to txtvalor_GotFocus / _KeyDown /
//   _KeyPress / _MouseDown / _LostFocus; a key handler may set the key to 0
//   (swallowed), otherwise the widget types it;
// - what the model asks of the window goes through the FormPort; messages
//   go through platform::MsgBox with `caption` as title.
//
// Rates are the process-wide value texts of core/globals.h. The rice
// producers' IGV (tax code 010103) is held in gsTasaIev and the IEV (tax
// code 010105) in gsTasaIgvArroz; the formulas read riceIgvRate() and
// ievRate(), so each takes the rate of its own tax code.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "declaration/answers.h"
#include "declaration/boxes/box_array.h"
#include "declaration/coeficiente_igv.h"
#include "declaration/coeficiente_renta.h"
#include "declaration/control_states.h"
#include "declaration/form_hooks.h"
#include "declaration/form_port.h"
#include "declaration/form_state.h"
#include "declaration/lookups.h"

namespace declaration {

// The date the income-statement question asks about in a period, and the
// flag of the pseudo-box its answer is stored under (none: the period's
// month asks nothing).
struct DatedQuestion {
    bool* flag = nullptr;
    const char* date = "";
};
DatedQuestion datedQuestion(const QString& periodo);
// Whether the income-tax tab asks that question for the regime chosen: a
// general-type regime from 201208; MYPE, and from 201301 once its limit is
// answered.
bool asksDatedQuestion(const Answers& a, const QString& periodo);

// The questions of the payment on account as the window offers them (their
// frame shown and open) for the answers and the period: an answer to a
// question the window does not offer is no input, and is not kept.
// The income-statement question: in the months that ask it, for a
// general-type regime or MYPE once its limit is answered; from May to July
// not under MYPE's "No" nor under an approved resolution.
bool statementOffered(const Answers& a, const QString& periodo);
// The approved resolution's question: February to July after January 2013,
// not in the special regime, under MYPE only above its limit.
bool resolutionOffered(const Answers& a, const QString& periodo);
// The suspension up to July: from August 2013 under the income statement
// "Si" (not in the special regime, nor MYPE below its limit); the
// coefficient question under the suspension's "Si".
bool suspensionOffered(const Answers& a, const QString& periodo);
bool coefficientQuestionOffered(const Answers& a, const QString& periodo);

class DeclarationModel {
public:
    // Neither is owned; nullptr gives a port or lookups that do nothing.
    explicit DeclarationModel(FormPort* port = nullptr, DeclarationLookups* lookups = nullptr);
    ~DeclarationModel();
    DeclarationModel(const DeclarationModel&) = delete;
    DeclarationModel& operator=(const DeclarationModel&) = delete;

    void setPort(FormPort* port);
    void setLookups(DeclarationLookups* lookups);
    // The window and the lookups in use (the question handlers reach them).
    FormPort& port() { return *port_; }
    DeclarationLookups& lookups() { return *lookups_; }

    // ---- State the form shares --------------------------------------------------
    // The questions fill the answers' click hooks; the load and the save read
    // and set the form state.
    QString caption;  // the form's caption: the title of its messages
    FormState state;
    Answers answers;
    PaymentForm FormaDePagoMXR;          // the payment control (amount to pay)
    IgvJustoFrame frmIgvJusto;           // the IGV JUSTO frame and label
    CoeficienteRenta frmcoef1{answers};  // the income-tax coefficient window
    // The form's other controls (texts of CmbRuc, TxtNumRuc, TxtRazon,
    // MkePeriodo, lblregistros(0..2), lblretencion(0..1), lblpercepcion(1),
    // lblNumSum, txtNumeroRI, mkefecnot, txtcoefsus, txtOrden, txtVerifica;
    // frames, labels and tabs) and the procedures of other parts.
    ControlStates controls;
    FormHooks hooks;
    CoeficienteIgv FrmCoeficiente;
    LocationLabels location;  // lblUbigeo, DesUbigeo
    RateField TxtTasaVen;     // sales agreement rate (percent)
    RateField txtTasaCom;     // purchase agreement rate (percent)
    // Report-mode sink of ValConvenio (a line of the validation's message
    // file); lines go to reportLines when it is empty.
    std::function<void(const QString&)> writeMessageLine;
    QStringList reportLines;

    // Resets the form-level state as a fresh load begins: empty boxes in
    // their open look, aCasillas rebuilt, notices and flags cleared. The
    // answers, the other windows' state and FrmCoeficiente are left alone
    // (the form's closing unloads the coefficient window).
    void reset();

    // ---- Box array --------------------------------------------------------------
    bool hasBox(int n) const { return boxes_.has(n); }
    const Box& box(int n) const { return boxes_[n]; }
    QString text(int n) const { return boxes_[n].text; }
    // Writes a box's text; when it differs, the box's change handler runs
    // (and the cascade below it) before this returns.
    void setText(int n, const QString& text);
    // Text the user typed into box n (a key, a paste, a drop): as setText,
    // but the text under the caret stays as typed. The boxes that show
    // their amount in parentheses (171, 179, 326) put their own text into
    // that format in their change rule: run by typing, the rule leaves it
    // for the leave handler, since "(1)" with a second digit typed after it
    // is no number. The rest of the cascade runs as for any write.
    void typeText(int n, const QString& text);
    // Whether the user's keys and mouse may edit box n's text: not in box
    // 336, which shows the total of its list of excess payments (its keys
    // open the list, where a payment is removed). Typing refused there
    // changes nothing.
    static bool takesEditing(int n) { return n != 336; }
    // Puts every box whose format waits for its leave into it, as leaving
    // it does: a save while the box still has the focus (a button's access
    // key, Salir's question from Escape) stores what it always stored.
    void formatTypedBoxes();
    // The change handler of txtvalor run directly, even when no text
    // changed (as the load, the recomputation and the questions do).
    void txtvalor_Change(int n);
    // Runs after the user's typing wrote box n (typeText).
    std::function<void(int n)> onTyped;
    // Every box as it stands (its text and look), and the boxes put back as
    // they were: the window is told of each box that changes, and no change
    // handler runs.
    std::vector<Box> boxStates() const { return boxes_.all(); }
    void restoreBoxes(const std::vector<Box>& saved);

    double Vale(int n) const;
    // Whether Vale reads box n's amount without its sign (a credit shown in
    // parentheses, which another writer may store without its minus).
    static bool readsAbsolute(int n);
    bool Vacio(int n) const;
    void Forma(int n);
    // The text Forma would give box n holding `value` (empty when it is no
    // number), without writing the box.
    QString formaText(int n, const QString& value) const;
    static QString Sincoma(QString& texto);
    void Habcasilla(int n);      // open: enabled, white, not locked; text kept
    void Descasilla(int n);      // closed: cleared, disabled, button face, locked
    void closeKeeping(int n);    // closed as Descasilla, the amount kept
    void DescasCalcula(int n);   // computed, cleared: button face, locked
    void xHabcasCalcula(int n);  // computed, kept: enabled, button face, locked
    // Other look changes (the layout and the questions): no cascade.
    void setEnabled(int n, bool enabled);
    void setLocked(int n, bool locked);
    void setBackground(int n, Background background);
    void setVisible(int n, bool visible);
    void setMaxLength(int n, int length);

    // ---- Looking without changing -------------------------------------------------
    // What a look at the form (a tab brought to the front, a scroll, a box
    // that takes and leaves the focus) leaves as it found it: the modified
    // flag, every box's amount (as a number, its text when it is none) and
    // every answer.
    struct Glance {
        bool modified = false;
        QStringList amounts;
        QString answers;
    };
    Glance glance() const;
    // After a look: the form is unmodified again when it was before and
    // the look changed no amount and no answer, whatever the handlers it
    // ran rewrote.
    void endGlance(const Glance& before);

    // ---- What the save stores ---------------------------------------------------
    // Whether the save writes the row of box n from its text, and keeps it,
    // as the declaration stands: the box is in aCasillas (or is box 315,
    // written with the answers), the special regime does not skip it, it is
    // not box 318 of a month the save empties it in, and a rectifying
    // declaration's cut keeps it.
    bool saveStores(int n) const;
    // Whether the save would store box n but for the cut of a rectifying
    // declaration: the concepts it rectifies leave the box out.
    bool cutLeavesOut(int n) const;
    // Whether the cut of a rectifying declaration deletes row `row` (a box,
    // an answer or a count) once the save has written it.
    bool cutDeletesRow(int row) const;
    // The boxes (three-digit texts) a rectifying declaration keeps once
    // saved, or nullopt when the save cuts nothing: not rectifying, or no
    // concept ticked yet (the save refuses it), or the lists of the ticked
    // concepts not filled (they are at the program's start-up).
    std::optional<QSet<QString>> boxesKeptByCut() const;
    // Sets each box's notStored from saveStores; the window shows such a
    // box closed and lets no typing in. Run after every user action and
    // the load.
    void markBoxesNotStored();
    // The boxes the special regime's save skips.
    static bool skippedInEspecial(int n);
    // Whether box n shows its voucher list's total, as the declaration
    // stands: 171 (perceptions), 179 (IGV withholdings) and 326
    // (third-category withholdings) while their list's question is
    // answered "Si". Such a box takes no typing: each answer and each load
    // writes the list's total over it.
    bool listWritesBox(int n) const;
    // Box 336 (from 03/2020) shows the total of its list of excess
    // payments wherever it is open (and Grabar stores it): where the list
    // holds payments, their total, at every opening, at each click that
    // opens the box and after the list's window; where it holds none, the
    // box stays as it stands. Not in the view of a sent declaration, nor
    // while the load reads the declaration's rows. Payments that add up to
    // less than nothing make no credit: the box shows 0.
    void showExcessPaymentsTotal();
    // Whether box 336 is open to its list's total (the period, the box open
    // and stored, the declaration not a sent one's view).
    bool excessPaymentsBoxOpen() const;
    // A box's own window took what it gives with its Aceptar: the value it
    // leaves in the box is the user's, also where the amount stays as it
    // was.
    void boxWindowAccepted() { windowAccepted_ = true; }
    // The regime group of the rectification lists (1 to 5; 0 with no
    // regime chosen).
    int regimeGroup() const;
    // The boxes a rectifying declaration's cut keeps, one call each, in the
    // order the cut lists them (a box may come more than once).
    void forEachBoxKeptByCut(const std::function<void(const QString&)>& keep) const;

    // ---- Box formulas -----------------------------------------------------------
    void Calcular130();
    void Calcular131();
    void Calcular178();
    void Calcular140();
    void Calcular184();
    void Calcular164();
    void Calcular165();
    void Calcular188();
    // The IGV's debt column as its formulas give it from their inputs:
    // the tax (140), the tax less the credit (184), the balances in favour
    // (164, 165, from 07/2007) and the tax to pay (188).
    void igvDebtFollows();
    void Calcular111();
    void Calcular117();
    void Calcular175();
    void Calcular196();
    void Calcular194();
    void Calcular384();
    void Calcular353();
    void Calcular352();
    void Calcular344();
    double SumaTri(int n) const;
    void Calcular304();
    void Calcular324();
    void Calcular331();
    void Calcular331MYPE();
    void Calcular371();
    void Calcular375();
    void Calcular542();
    void Calcular546();
    void Calcular312();
    void Casilla315();
    int MontoLimite() const;
    // The percentage of box 315 by the regime, the Ley 27360 answer, the
    // zone and the period, with the 0 of an approved suspension; none where
    // no row applies.
    std::optional<QString> percentageOfTable() const;

    // ---- The payment on account as its inputs give it ---------------------------
    // The figures given to box 380's window (determined tax, net income;
    // Salir's fixed 0.0200 of a period without determined tax is the
    // figures 0 and 0), kept as given whatever the answers do after: they
    // count wherever the answers leave the coefficient to the window. They
    // are an input, stored in the coefficient's row also while an answer
    // sets the coefficient aside, so that a save between two clicks keeps
    // what the clicks give. A new use of the window, the special regime
    // and another period end them.
    std::optional<std::pair<double, double>> coefficientFigures;
    // The opening found the declaration's coefficient row.
    bool coefficientRowRead = false;
    // The user typed a percentage into box 315 (or a coefficient into box
    // 380) while the box was open for it: it stands while the box stays
    // open (the window's figures, given after, replace a typed
    // coefficient).
    bool percentageTyped = false;
    bool coefficientTyped = false;
    // Box 380's window closed: what it kept is what the user gave.
    void coefficientWindowClosed();
    // Boxes 315 and 380 as the inputs give them: the percentage and the
    // coefficient (empty: none), whether the answers leave the coefficient
    // to the window, whether they leave no payment, and whether box 301's
    // chain fills an empty percentage and coefficient with 0.
    struct DerivedPayment {
        bool applies = false;  // a regime other than the special one, a period
        QString percentage, coefficient;
        bool coefficientInUse = false;
        bool suspended = false;   // an approved resolution, or below the limit
        bool belowLimit = false;  // the coefficient below the suspension's limit
        bool zeroFills = false;
        // An answer sets the coefficient aside (MYPE below its limit,
        // system B, an approved resolution, below the suspension's limit).
        bool setAside = false;
    };
    DerivedPayment derivedPayment() const;
    // Whether a stored text of box 315 or 380 holds another amount than the
    // inputs give (the user typed it).
    bool derivedDiffers(int n, const QString& stored) const;
    // Boxes 315 and 380, the coefficient's figures and box 301's chain
    // (312, 302, 304, 324) as the period, the regime, the answers, the
    // place, box 301 and the coefficient's figures give them, whatever the
    // order they were given in. Every answer, amount and window that one
    // of them reads asks for it once it has been recorded. Without the
    // chain, box 301's chain runs only where box 315 or 380 changes.
    void derivePayment(bool chain = true);
    // The end of a user's action on the payment's inputs (a click, a
    // typing, a tab, the period's entry, the opening): the answers the
    // window no longer offers are cleared; a typed percentage whose box
    // the action closed ends, and the special regime ends the window's
    // figures; then the payment is derived. True when a typed percentage
    // ended.
    bool paymentAfterAction(bool chain = true);
    // Whether the rectification's concepts leave the income tax out, and
    // so hold box 315 closed (a percentage typed there is kept).
    bool percentageHeldByRectification() const;
    // Whether the answers, from August 2012, open box 315 to the user: the
    // stability agreement without Ley 27360, the income statement, a
    // suspension or the rectification's concepts closing it.
    bool percentageOpenByAnswers() const;
    // Whether box n (315 or 380) is open for the user.
    bool openForUser(int n) const { return boxes_[n].enabled && !boxes_[n].locked; }
    // At the end of a user's action, and at the opening: an answer to a
    // question of the payment on account that the window no longer offers
    // is cleared (the resolution's fields with it), and the suspension
    // questions show only where they are asked. Runs no click handler.
    void settleAnswersInForce();
    // The question-date flags (gbEstGan...) for the declaration's period and
    // the regime chosen, as entering a tab sets them.
    void datedQuestionFlags();
    void CalcularVenNaGra();
    void CalcularExporta();
    void CalcularVenNoGra();
    void CalcularImporteTotal();
    void activaigvjusto();
    void CalculoMayMen() {}  // kept as the entry point the coefficient calls

    // ---- Entering, typing in and leaving a box ----------------------------------
    void txtvalor_GotFocus(int n);
    void txtvalor_KeyDown(int n, int& keyCode, int shift);
    void txtvalor_KeyPress(int n, int& keyAscii);
    void txtvalor_MouseDown(int n, int button);
    void txtVerifica_KeyPress(int& keyAscii);
    void txtvalor_LostFocus(int n);
    bool Valida301330(int n);
    bool Ver173();
    // Focus handler of the Grabar button: shows the waiting notice.
    void CmdGrabar_GotFocus();

    // ---- Stability agreement ----------------------------------------------------
    QString CargarConvenio();
    bool TieneConvenio();
    void VerificarConvenio();
    // Field texts: a change runs the field's change handler.
    void setTasaVenText(const QString& text);
    void setTasaComText(const QString& text);
    void TxtTasaVen_Change();
    void txtTasaCom_Change();
    void TxtTasaVen_KeyPress(int& keyAscii);
    void txtTasaCom_KeyPress(int& keyAscii);
    void TxtTasaVen_LostFocus();
    bool ValConvenio(const QString& modo);
    // Whether ValConvenio passes, asked without a message or a tab change.
    bool agreementRatesHold() const;

    // ---- Recomputation after a rate change --------------------------------------
    void RecalculaVentas();
    void RecalculaCompras();
    void Actualizo();

    // ---- Locations and warnings -------------------------------------------------
    bool UbigeosExcluidos_CF(const QString& codigo) const;
    // Concept flags in the order IGV, Renta, fourth category (with IES),
    // IEV, IVAP.
    void SaldoaPagar(bool igv, bool renta, bool cuarta, bool iev, bool ivap);

    // ---- Rates by tax code ------------------------------------------------------
    static const QString& riceIgvRate();  // 010103, parameter 801
    static const QString& ievRate();      // 010105, parameter 802

    // ---- Trace of the boxes a change visits (tests) -----------------------------
    // Each run of a change handler adds the box number ("101"), each
    // formula its name ("Calcular131"), and Calcular312 its branch.
    void setTracing(bool on) { tracing_ = on; }
    bool tracing() const { return tracing_; }
    QStringList& trace() { return trace_; }

private:
    // The box that took the focus last, with the form's modified flag and
    // the amount of every box as it took it.
    struct FocusVisit {
        int box = 0;
        bool windowOpened = false;  // an assistant or list was opened from the box
        Glance before;
    };
    QString modal(ModalWindow window, int box = 0);
    // A key in box n that may open the box's own window (an assistant, a
    // list, a coefficient): what the window leaves in the box once it
    // closes is the user's where it changed the box or its Aceptar took it.
    class WindowOfBox {
    public:
        WindowOfBox(DeclarationModel& m, int n);
        ~WindowOfBox();
        WindowOfBox(const WindowOfBox&) = delete;
        WindowOfBox& operator=(const WindowOfBox&) = delete;

    private:
        DeclarationModel& m_;
        const int n_;
        const QString was_;
        const int windows_;
    };
    // Box 336's list from a key in the box: the box takes the list's total.
    void excessPaymentsWindow();
    int windowsOpened_ = 0;
    bool windowAccepted_ = false;
    void leaveBox(int n);
    void rule(int n, bool typed);
    // The box's display format at the end of its rule, unless typed.
    void formaUnlessTyped(int n, bool typed);
    void taxOfBase(int n, const QString& rate, bool withForma);
    void taxOfBaseByCoef(int n, const QString& rate);
    void coefficientRefresh();
    // The rows that follow box 312 as their rules compute them: 302 shows
    // the payment, 304 and 324 follow it (a load writes box 312 with no
    // change rules run). The end of the payment's chain.
    void paymentRowsFollow();
    void writeValue(int target, double value, bool floor);
    void note(const QString& event) {
        if (tracing_) trace_.append(event);
    }
    void note(const char* event) {
        if (tracing_) trace_.append(QString::fromLatin1(event));
    }
    void rateFieldKeyPress(RateField& field, bool sales, int& keyAscii);
    void recalcula(const char* list);
    double limit() const;
    void msg(const QString& text, int style);
    void changed(int n);

    FormPort* port_;
    DeclarationLookups* lookups_;
    std::unique_ptr<NullFormPort> nullPort_;
    std::unique_ptr<NoLookups> noLookups_;
    BoxArray boxes_;
    int typedBox_ = 0;  // the box whose next change run the user's typing started
    FocusVisit visit_;
    bool tracing_ = false;
    QStringList trace_;
};

}  // namespace declaration
