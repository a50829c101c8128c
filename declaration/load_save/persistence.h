// Moving a declaration between its rows and the form's model: the box
// writer, the header (CAB) and coefficient rows (COEF, COEF_RTA), the load
// of a saved or sent declaration's boxes (DET / HDET) with the answers
// they encode, the save in one transaction, the rectification cut, the
// order number of a sent declaration and the emptying of the working
// tables.
//
// The key of the declaration in hand is the process-wide gsRuc, gsPeriodo,
// gsFormulario (and gsCorrel for a sent copy, gbHistorico set). Every value
// from outside reaches SQL as a bound parameter.
//
// What the store reads of the form (the model):
// - controls: texts of "CmbRuc", "TxtNumRuc", "TxtRazon", "MkePeriodo"
//   (MM/YYYY), "lblregistros(0)".."lblregistros(2)", "lblNumSum",
//   "txtNumeroRI", "mkefecnot", "txtcoefsus", "txtOrden", "txtVerifica";
//   "SSTab2.Tab(0)" (agreement tab) and, after a save, "vsVertical"
//   (visible; its text is the scroll value), "vsVertical.Max" (text: its
//   maximum) and "SSTab1" (text: the index of the tab in front);
// - answers, FormaDePagoMXR, location (lblUbigeo, DesUbigeo), TxtTasaVen,
//   txtTasaCom, FrmCoeficiente and the form state (iTrabajadores,
//   aValorCargado = the loaded payable amounts, sVersionDecla, bConvenio,
//   bRectificaCargada, bModificado, bSalirAlGrabar, bVentasRectificadas).
// The other parts' procedures are called through model.hooks.
#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform {
class Database;
}

namespace declaration {

class DeclarationModel;
class DeclarationLookups;
class FormPort;
class OptionGroup;
class RowWriter;

// A click on an option, a concept or the rectification's answer, weighed
// by the rows Grabar stores just before it against those it stores just
// after it. Named are:
// - a row Grabar stops storing that held what is stored (the file's row,
//   or what the opening gave the box and named; a box back at its stored
//   amount holds what is stored) or what the user gave;
// - a row the user gave that Grabar will store with another value.
// Never named: a row of 0 or of nothing, the clicked question's own
// answers, the figures a box's window keeps under its box (the box names
// them), and, but on the rectification's clicks, a row the window
// computes that only follows a changed input (an amount in a box the user
// could not type into, whose row a click takes away or stores otherwise;
// a count the window takes from the lists). The rectification's clicks
// name a stored row stored otherwise too.
struct ClickWeighing {
    enum class Kind {
        Rectification,   // a concept ticked or unticked, the rectification's "No"
        Option,          // any other option
        PartnerNo,       // the co-operative partner's "No"
        PartnerSi,       // its "Si"
        PartnerSpecial,  // the special regime taking up a partner's "Si" left to answer
    };
    Kind kind = Kind::Option;
    // The rows Grabar stored before the click; none: only the typed
    // percentage the click replaces is weighed.
    std::optional<QMap<int, QString>> before;
    // The boxes whose value the user gave (typed, through the box's window
    // or its list): box 315 while its percentage is the user's, box 302
    // while it carries the payment of box 331.
    QSet<int> given;
    // The percentage the user typed into box 315, as it stood.
    std::optional<QString> typedPercentage;
    // The boxes open to the user before the click: an amount there is an
    // input, not a computed one.
    QSet<int> inputs;
    // The option group clicked (none: a concept or the rectification).
    const OptionGroup* clicked = nullptr;
    // The boxes the click emptied that no later click gives back.
    QSet<int> forGood;
    // The rows of `before` weighed as a concept's closed column showed
    // them (its inputs set aside): what the opening gave such a box, where
    // it named it, stands for its stored row, not an amount that only
    // came back to the file's while its inputs were aside.
    QSet<int> aside;
};

// A document type the workers grid shows in its column 7.
struct DocTypeItem {
    int code = 0;
    QString abbreviation;  // characters 32 to 41 of the PARAM 044 row
};

// ---- Box values as stored --------------------------------------------------

// The text a DET row stores for a box value; nullopt when the value writes
// no row (blank, or the "________" of an empty mask). Rates, flags, codes,
// texts and dates unchanged; box 516 with two decimals; any other number
// in whole units without separators ("(1,250)" gives "-1250").
std::optional<QString> storedBoxValue(const QString& casilla, const QString& valor);
// "05" for the amount-to-pay boxes 189, 195, 307, 345, 379, 385, 551;
// "01" for any other.
QString idCasilla(const QString& casilla);

// ---- Assistants' arrays ----------------------------------------------------

void BorroArrayAsis();     // gaCasAsisIgv 200..499 emptied
void BorroArrayAsis301();  // gaCasAsi301 601..606
void BorroArrayAsis127();  // gaCasAsi127 183 and 186
void BorraCasAsi301();     // as BorroArrayAsis301 (the partner question's No)
void BorraCasCoef();       // the 36 texts of gaCoeficientes

// Fills model.hooks.BorraCasAsi301 and model.hooks.BorraCasCoef.
void installPersistenceHooks(DeclarationModel& model);

// An answer pseudo-box as the save writes it: the box and its value.
struct StoredAnswer {
    int box = 0;
    QString value;
};

// ---- The store -------------------------------------------------------------

class DeclarationStore {
public:
    // None is owned. `port` may be null (no window: focus and hourglass do
    // nothing).
    DeclarationStore(DeclarationModel& model, platform::Database& db, DeclarationLookups& lookups,
                     FormPort* port = nullptr);
    ~DeclarationStore();
    DeclarationStore(const DeclarationStore&) = delete;
    DeclarationStore& operator=(const DeclarationStore&) = delete;

    // ---- Load (the form's load calls these in its own order) ------------

    // Fills gaTipoDoc from the flagged PARAM 044 rows (codes 1 to 50; other
    // codes are skipped) and returns the code/abbreviation pairs of the
    // workers grid. Throws platform::DbError.
    QList<DocTypeItem> CargarDesDoc();
    // Empties the nine working tables in one transaction; throws
    // platform::DbError and leaves them as they were when one fails.
    void BorroTemporal();
    // The income-tax coefficient row into gdImpuestoDet, gdIngresoNeto and
    // gdCoefRenta. Throws platform::DbError.
    void Carga_Coefrta();
    // Amount to pay (box 870), payment data of the header and, for a sent
    // copy, txtOrden. Throws platform::DbError.
    void CargarCab();
    // The PARAM 881 sub-boxes as "-200-201-...".
    QString CasillasNuevas();
    // Reads the saved or sent declaration's box rows into the model
    // (bCargando set meanwhile). When the rows cannot be read, the error is
    // shown once, the boxes keep the state they had and false is returned;
    // bCargando is cleared in every case.
    bool CargarCasillas();
    // Once the answers of a saved declaration are restored and the rules of
    // the answers have run: the boxes computed from a box the answers
    // emptied, the read dropped or a list's total replaced are computed
    // again, what that writes into a box an answer keeps closed goes again,
    // and box 302 takes the payment on account as stored, so that the rules
    // of the period run on what a second opening would read.
    void computeAgainAfterAnswers();
    // The end of the load of a saved declaration, once the rules of the
    // period have closed what they close: the boxes no page of the window
    // shows (`notShown`) are emptied where the save would keep them or an
    // amount was stored, box 302 shows the payment on account as stored,
    // and one message names every stored row the form shows otherwise or
    // the save will not keep, by its cause. Boxes in
    // `toldElsewhere` were named by a notice of their own; those in
    // `emptiedByRules` are the ones the load's rules of the period empty.
    // A stored amount no page shows is named under the answers where
    // `shownByAnswers` (asked of the boxes to name) says that answering the
    // window's questions otherwise would show it, else under the period and
    // the regime.
    void settleStoredAmounts(const QSet<int>& toldElsewhere, const QSet<int>& emptiedByRules,
                             const QSet<int>& notShown,
                             const std::function<QSet<int>(const QSet<int>&)>& shownByAnswers);
    // Box 302, the payment on account, as the declaration's row holds it
    // (empty without one); in a saved declaration it follows box 312 or 331,
    // whichever the row shows it took, where the opening gave that box
    // another amount. The view of a sent declaration calls it once its rules
    // of the period have run.
    void showPaymentAsStored();
    // A box's row as the last load read it (none: no row).
    std::optional<QString> storedRow(int box) const {
        const auto it = storedRows_.constFind(box);
        return it == storedRows_.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    // The box rows Grabar writes for the form as it stands, by box, before
    // the cut of a rectification: the boxes, the assistants' sub-boxes, the
    // answers, counts, marks and codes. Nothing is written.
    QMap<int, QString> rowsGrabarWrites();
    // Those of them the cut of a rectification keeps: the rows Grabar
    // stores as the form stands.
    QMap<int, QString> rowsGrabarStores();
    // After a click on an option, a concept or the rectification's answer:
    // the text that names what Grabar now stores otherwise than it stored
    // just before the click (`w.before`, rowsGrabarStores then), in the
    // words of the click's kind ("" when nothing is named). See
    // ClickWeighing for what is named.
    QString namedByClick(const ClickWeighing& w);
    // Restores the answer a pseudo-box stores (a value that is not a number
    // restores nothing).
    void ActivaBotonesForm(const QString& casilla, const QString& valor);
    // The answer pseudo-boxes the save writes for the form's answers and
    // period, in ascending box number.
    QList<StoredAnswer> answerRows() const;
    // Runs what the load's restore would run for these rows, with the
    // form's flags as the load has them, so that a new declaration takes
    // the states its reopening will give it. An unanswered question stays
    // unanswered (the save's checks still ask for it); only its handling
    // runs, for the answer the save would store.
    void replayAnswers();

    // ---- Save -------------------------------------------------------------

    // Click of Grabar (and of Salir answered Yes): checks, then header, boxes,
    // lists, pseudo-boxes, coefficients, validation state and cut in one
    // transaction; the outcome message after the commit; then the end of
    // the save (the form is unloaded through hooks.unloadForm when
    // bSalirAlGrabar is set). In the read-only view of a sent declaration it
    // registers the order number instead (steps 1-4 of RegistrarNroOrden,
    // then the same end). True when the declaration or the number was
    // written.
    // On a database failure everything is rolled back, the error is shown
    // (MensajeErrorDAO), bModificado is set and false is returned.
    bool CmdGrabar_Click();
    // Click of Validar: the full validation into the message file.
    void cmdValidar_Click();

    // Writes or replaces a box row of the declaration in hand; false when
    // the value writes no row. Throws platform::DbError.
    bool GrabarCasilla(const QString& casilla, const QString& valor);
    // Pieces of the save (each throws platform::DbError; the save runs them
    // inside its transaction).
    void GrabarPivote();
    // The version-date box named by the PARAM 856 row of the form code; the
    // row is written for the declaration in hand (gsRuc, gsPeriodo), which
    // the RUC and period passed are.
    void GrabarVersionCasilla(const QString& formulario, const QString& ruc,
                              const QString& periodo);
    void GrabarCasillasAsi();
    void GrabarCasillasAsi301();
    void GrabarCasillasAsi127();
    void GrabarGrilla336();
    void BorroGrilla336();
    void BorroOri();
    void Graba_Renta();
    void DepurarCasillasRecti();

    // ---- Order number of a sent declaration --------------------------------

    // Steps 1-4 of the registration (messages through the facade); true
    // when the HCAB row was written.
    bool RegistrarNroOrden();
    // Salir in the read-only view; true when the form is to be left (the
    // caller unloads it).
    bool SalirVistaEnviada();

private:
    enum class OrderRegistration { Refused, NotFound, Written };
    struct CoefMonth {
        QString perDecMto;   // YYYYMM
        QString figures[3];  // taxed domestic sales, exports, non-taxed sales
    };
    void hourglass(bool on);
    void loadPseudoBox(int box, const QString& value);
    void loadOrdinaryBox(int box, const QString& value);
    void keepPayableAmounts();
    void keepReplayedOverAmounts(const QMap<int, QString>& written);
    void closeCoefficientBelowMypeLimit();
    bool writeDeclaration(bool& valid);
    void writeHeader(const QString& ruc, const QString& periodo);
    void writeBoxes();
    void writeAnswers();
    QList<CoefMonth> coefficientMonths();
    void writeCoefficients();
    OrderRegistration registerOrder();
    void endOfSave();

    DeclarationModel& model_;
    platform::Database& db_;
    DeclarationLookups& lookups_;
    FormPort* port_;
    std::unique_ptr<RowWriter> det_;  // the box rows' writer, made at first use
    bool replaying_ = false;          // replayAnswers is running
    // Where GrabarCasilla puts the rows instead of the database while
    // rowsGrabarWrites runs the save's writes.
    QMap<int, QString>* collecting_ = nullptr;
    // What the last load read: the rows of the boxes as stored, those of
    // them it passed over (IEV rows out of the IEV's months), the stored
    // amounts the restored answers emptied, the boxes the answers left
    // closed and empty, and box 169 dropped as it was read.
    QMap<int, QString> storedRows_;
    QSet<int> passedOver_;
    QSet<int> emptiedByAnswers_;
    QSet<int> closedByAnswers_;
    QSet<int> droppedAtRead_;
    // The rows of the payment's answers as stored (the resolution's answer,
    // number, date and coefficient; the income statement's answer).
    QMap<int, QString> storedAnswers_;
    // Every row as stored, by box, the answers' and the counts' too.
    QMap<int, QString> everyRow_;
    // The declaration's rows as they stand in the database: read by the
    // last load, written by the last Grabar (`written_` collects them).
    QMap<int, QString> storedNow_;
    QMap<int, QString>* written_ = nullptr;
    // The amounts the last opening gave a box otherwise than its row held
    // (computed again, a list's total, an amount where no row held one),
    // as Grabar writes them, which it named: until the next Grabar a click
    // that takes one away names it, as a stored amount.
    QMap<int, QString> givenAtOpening_;
    // The rows of the assistant's sub-boxes as stored.
    QMap<int, QString> subBoxRows_;
    // The rows of those answers the save would write as the form stands.
    QMap<int, QString> paymentAnswerRows() const;
    // The resolution's fields the save writes (box, field), as the form
    // stands.
    std::vector<std::pair<int, const char*>> resolutionFields() const;
};

}  // namespace declaration
