// The declaration form's own procedures without a window: its load by
// open mode and period, the period entry, the taxpayer choice, Salir and
// the unload, the tab handlers, the layout of the debt determination and
// the read-only view of a sent declaration. They write only the model
// (boxes, answers, form state) and its control table; the Qt form applies
// that table and forwards the user's actions here.
#pragma once

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "declaration/boxes/declaration_model.h"
#include "declaration/form/form_snapshot.h"
#include "declaration/load_save/persistence.h"
#include "platform/messagebox.h"

namespace platform {
class Database;
}

namespace declaration {

// A box of the debt section: its frame, its design top (twips) and the
// label with its number.
struct DebtBox {
    const char* frame;
    int box;
    int top;
    const char* label;  // nullptr: a label of its own, "lblNum(c<box>)"
};
// Every box of the debt section, frame by frame.
const std::vector<DebtBox>& debtBoxes();
// A caption of the debt section's captions column.
struct DebtCaption {
    const char* frame;
    const char* name;
    int top;
    const char* caption;
};
const std::vector<DebtCaption>& debtCaptions();
// The frames of the debt section: name, parent, left, top, width, height;
// a tax concept's column names its concept (the index of chkConcepto),
// and the frames within it hold that concept's debt too.
struct DebtFrame {
    const char* name;
    const char* parent;
    int left, top, width, height;
    int taxConcept = -1;
};
const std::vector<DebtFrame>& debtFrames();
// The tabs of SSTab1 whose pages hold the boxes of tax concept k.
const std::vector<int>& tabsOfConcept(int k);
// The debt section's frame that holds frame `frame` as a concept's column
// (the frame itself where it is one), or nullptr.
const DebtFrame* conceptColumnOf(const QString& frame);
// The label of a debt box's number.
QString debtLabel(const DebtBox& b);
// A box as the window places it: the tab of SSTab1 whose page holds it
// (-1: no page), the frame around it (nullptr: the page itself) and, on
// the IGV tab, the tab of SSTab2 that holds it (-1: none).
struct BoxPlace {
    int box;
    int tab;
    const char* frame;
    int subTab = -1;
};
// Every box's place, read from the tables the window is built from (the
// debt section's boxes and the lines of the other tabs).
const std::vector<BoxPlace>& boxPlaces();
// Where the window places box n; a box no table lists has no page.
BoxPlace placeOf(int n);
// The frame that holds a frame of the debt section ("" for any other).
QString parentFrame(const QString& frame);
// Whether a page of the window shows box n as the form stands: its tab (and
// on the IGV tab its sub-tab) can be brought to the front, the checks of
// leaving the identification tab letting a user get there, and the box and
// every frame around it show once it is (as entering the tab lays them out;
// in the debt section, at some place of its scroll bar). The questions of
// `answering` (UnansweredQuestion bits) are taken as the user will answer
// them: one left unanswered keeps the other tabs out of reach until it is
// answered, and hides nothing.
bool shownOnSomePage(const DeclarationModel& m, int n, unsigned answering = 0);
// shownOnSomePage for many boxes of a form that stands still meanwhile:
// what every box's answer reads of the form as a whole (the period, the
// tab the checks let a user reach, the debt section's columns) is read
// once, the first time a box needs it.
class PagesShown {
public:
    explicit PagesShown(const DeclarationModel& m, unsigned answering = 0);
    bool operator()(int n) const;

private:
    int lastTab() const;
    const ControlState& tab(const char* strip, int index) const;

    const DeclarationModel& m_;
    const unsigned answering_;
    const QString per_;
    mutable std::optional<int> lastTab_;
    mutable std::optional<QStringList> columns_;
    mutable std::map<std::pair<const char*, int>, const ControlState*> tabs_;
};

// What the load, the save and Salir ask of the persistence (filled when
// the form is made; empty entries do nothing).
struct PersistenceCalls {
    // Empties the nine working tables; throws platform::DbError when one
    // cannot be emptied (the form then does not open).
    std::function<void()> BorroTemporal;
    std::function<QList<DocTypeItem>()> CargarDesDoc;  // the workers grid's abbreviations
    std::function<void()> Carga_Coefrta;
    std::function<void()> CargarCab;
    // Reads the stored boxes of a saved or sent declaration into the model.
    std::function<bool()> CargarCasillas;
    // The Grabar button (the save, or the order number of a sent copy).
    std::function<bool()> CmdGrabar_Click;
    // The Validar button (the whole validation into the message file).
    std::function<void()> cmdValidar_Click;
    // Salir in the read-only view of a sent copy; true to leave the form.
    std::function<bool()> SalirVistaEnviada;
    // What the restore of the stored answers would run for the answers the
    // form holds now (DeclarationStore::replayAnswers).
    std::function<void()> replayAnswers;
    // A saved declaration's amounts computed again once its answers are
    // restored (DeclarationStore::computeAgainAfterAnswers).
    std::function<void()> computeAgainAfterAnswers;
    // The end of a saved declaration's load
    // (DeclarationStore::settleStoredAmounts): the boxes a notice of the
    // load named already, those its rules of the period emptied, those no
    // page of the window shows, and which of some boxes answering the
    // window's questions otherwise would show (FormLogic::shownByAnswers).
    std::function<void(const QSet<int>& toldByNotices, const QSet<int>& emptiedByRules,
                       const QSet<int>& notShown,
                       const std::function<QSet<int>(const QSet<int>&)>& shownByAnswers)>
        settleStoredAmounts;
    // The payment on account (box 302) as the declaration's row holds it,
    // for the view of a sent declaration
    // (DeclarationStore::showPaymentAsStored).
    std::function<void()> showPaymentAsStored;
    // A box's row as the load read it (DeclarationStore::storedRow).
    std::function<std::optional<QString>(int)> storedRow;
    // The rows Grabar stores as the form stands
    // (DeclarationStore::rowsGrabarStores), and the text that names what a
    // click makes Grabar leave out of them or store otherwise
    // (DeclarationStore::namedByClick).
    std::function<QMap<int, QString>()> rowsGrabarStores;
    std::function<QMap<int, QString>()> rowsGrabarWrites;
    std::function<QString(const ClickWeighing&)> namedByClick;
};

class FormLogic {
    friend class FormSnapshot;

public:
    // `db` may be null (no fee-receipt copies, no grid); the port and the
    // lookups are those the model was given (null: none).
    FormLogic(DeclarationModel& model, platform::Database* db, FormPort* port = nullptr,
              DeclarationLookups* lookups = nullptr);

    DeclarationModel& model() { return m_; }
    FormPort* port() const { return port_; }
    PersistenceCalls persistence;

    // ---- What the window does for the logic ------------------------------------
    std::function<void(TabStrip, int)> showTab;  // bring a tab to the front, no handler
    std::function<void()> scrollsChanged;        // HScroll1 / vsVertical moved
    std::function<void()> focusCmbRuc;
    std::function<void()> fillTaxpayers;   // LlenaComboContrib + FijaAnchoCombo 40
    std::function<void()> workersChanged;  // the workers grid runs its query again
    std::function<void()> closeForm;       // unload the window
    // The window holds the model's changes while told true, and shows each
    // changed control and box once when told false: a period laid out, with
    // the answers given again, changes them thousands of times.
    std::function<void(bool)> holdWindowUpdates;
    // Re-enables the declaration chooser when a mode-2 form closes (set by
    // the opener; kept for the whole run).
    static std::function<void()>& chooserReenable();

    // ---- One action of the user as a whole ------------------------------------
    // Runs what a user's action (a key, a click, the window's opening or
    // leaving) does to the form. A database error that reaches here gives
    // the action up as a whole: a transaction left open is rolled back, the
    // form (boxes, answers, controls, the values it sets program-wide, the
    // status panels) is put back as it stood before the action, the window
    // follows (actionGivenUp), and the error is told (reportActionDbError).
    // False when the action was given up. An action run inside another is
    // given up with it.
    bool runAction(const std::function<void()>& action);
    // The window shows the form put back by a given-up action.
    std::function<void()> actionGivenUp;
    bool inAction() const { return actionDepth_ > 0; }

    // ---- Load ------------------------------------------------------------------
    // False when the form must not open (working tables not emptied).
    bool Form_Load();
    void Form_Activate();
    void CargaIdent();
    bool ExisteRUC();
    void Form_Unload();
    bool loaded() const { return loaded_; }

    // ---- Identification ----------------------------------------------------------
    void MkePeriodo_Change();
    void MkePeriodo_KeyPress(int& keyAscii);
    void MkePeriodo_LostFocus();
    // Whether the period field shows the taxpayer and period whose window
    // the form shows: leaving it then lays nothing out again (a period the
    // field refused is checked again, and told again, when it is left).
    bool periodLaidOut() const;
    // A user's click on an option, and on a rectified concept's tick box:
    // the answer is given as a click gives it, and a new declaration keeps
    // it for the window of each period typed next.
    void optionClicked(OptionGroup& group, int index);
    void conceptClicked(int index, bool ticked);
    void rectificationClicked(int index);
    // The location button: the location window, and what it leaves kept.
    void locationClicked();
    // Whether the period field holds the focus (the window tells; without
    // one, no focus events come).
    std::function<bool()> periodFieldFocused;
    // Whether the user can click the option in the window as it stands
    // (the window tells; without one, whether the option is open).
    std::function<bool(const OptionGroup&, int)> optionTakesClick;
    void CmbRuc_Click();
    void CmbRuc_KeyDown(int& keyCode, int shift);
    void TxtRazon_Change();
    void txtOrden_KeyDown(int keyCode, int shift);
    void txtOrden_KeyPress(int& keyAscii);
    void txtOrden_MouseDown(int button);
    void Form_MouseMove();
    void SSTab1_MouseMove();
    void SSTab1_KeyPress();
    QString helpKey;

    // ---- Buttons -----------------------------------------------------------------
    void CmdCancelar_Click();  // Salir
    void CmdGrabar_Click();
    void cmdValidar_Click();

    // ---- Tabs --------------------------------------------------------------------
    int tab1() const { return tab1_; }
    int tab2() const { return tab2_; }
    // Brings a tab to the front as code or a click does: the strip's click
    // handler runs at once with the tab left (nothing when it is current).
    void selectTab(TabStrip strip, int tab);
    void SSTab1_Click(int previousTab);
    void SSTab2_Click(int previousTab);

    // ---- Debt determination ------------------------------------------------------
    int hScroll = 1;  // HScroll1, 1 to 4
    int vsValue = 1;  // vsVertical value
    int vsMax = 3;    // vsVertical maximum
    void HScroll1_Change(int value);
    void vsVertical_Change(int value);
    void MoverPosInicial();
    void DeterAntigua();
    void DeterNuevaSinRet();
    void DeterNueva();
    void DeterNuevaPercepciones();
    void DeterNuevaCredito();
    void Determinacion2006();
    void MoverSaldoTributo(int& aum);
    void MoverSaldoTributo2006(int& aum);
    void MoverSaldoTributo200605(int& aum);
    void OrdenaDeuda();
    void Subeframe(int posicion);
    void DesDeuda(int iTipo);
    void HabDeuda(int iTipo);

    // ---- Read-only view and layout height ----------------------------------------
    void DesTodo();
    void DibPantalla();
    int layoutHeight = 3200;  // twips, set by DibPantalla

    // Fills the form-window entries of model.hooks with these procedures.
    void installHooks();

    // Which of `boxes` some page of the window would show had the user
    // answered the window's questions otherwise: each answer the window
    // takes as it stands (an option not chosen, a concept's tick; the
    // regime aside), and after it each answer it opened and its own
    // question answered again otherwise, is tried on the form, which is
    // then put back as it was. Nothing of the tries reaches the window,
    // the messages, the files or the lists.
    QSet<int> shownByAnswers(const QSet<int>& boxes);

    // Fee-receipt working copies of a saved or sent declaration (bound,
    // set-based); the number of issuers copied.
    int copyFeeIssuers();
    void copyFeeReceipts();
    int workerCount() const;

    // The design-time layout (positions of the debt section, captions of
    // the tabs); the load starts from it.
    static void designLayout(ControlStates& c);

private:
    void groupA();
    void groupB();
    void groupC();
    void tableA(const QString& per);
    void tableB(const QString& per);
    void tableC(const QString& per);
    void rulesExisting();
    void rulesOfAnswers();
    void rulesEveryMode();
    void rulesOfPeriod(bool loading);
    void versionNotices();
    void asReopened();
    void applyAgreement(const QString& text);
    void startAsNew();
    void layOutPeriod(const QString& text, const QString& per, const QString& ruc);
    void layOutAndGiveAgain(const QString& text, const QString& per, const QString& ruc);
    void replayUserInput();
    // The approved resolution's answer and fields as the window of the
    // period before holds them (given, or set aside), and given back to
    // the window of the period just laid out: shown where its frame takes
    // the answer, set aside where the frame is closed.
    void noteResolution();
    void giveResolutionBack();
    void noteTyped(int n);
    // The payment at the end of a user's action (DeclarationModel::
    // paymentAfterAction); a typed percentage that ended is not given again
    // at the next period entry.
    void paymentAfterAction(bool chain = true);
    // The percentage the user typed into box 315, while it stands.
    std::optional<QString> percentageTypedNow() const;
    // The boxes whose value the user gave, as a click weighs them
    // (ClickWeighing::given).
    QSet<int> givenNow() const;
    // A click of that kind about to be taken: what it is weighed against
    // (nothing where no Grabar's rows can be weighed).
    ClickWeighing weighingBefore(ClickWeighing::Kind kind, const OptionGroup* clicked) const;
    // The click taken: what it names, in one box.
    void nameWhatClickChanged(const ClickWeighing& w);
    // A click on the rectification (its answer, a concept): what Grabar
    // stored before it, when the click may take something away from it.
    struct RectificationClick {
        std::optional<QMap<int, QString>> before;
        std::optional<QSet<QString>> keptBefore;
        QHash<int, QString> texts;  // the boxes that held something
        // The boxes Grabar kept that a page showed with something in them.
        QSet<int> shownBefore;
        // The boxes whose value the user gave (typed, through the box's
        // window or its list).
        QSet<int> given;
        std::optional<QString> typedPercentage;
        // The rows Grabar would write before the click, the cut aside.
        std::optional<QMap<int, QString>> written;
        // Only the handlers' own messages are shown.
        bool quiet = false;
        // The rows weighed as the ticked concept's closed column showed
        // them (ClickWeighing::aside).
        QSet<int> aside;
    };
    QSet<int> boxesOfConcept(int k) const;
    RectificationClick beforeRectificationClick() const;
    void specialIncomeTaxFollows();
    // After it: the boxes it brought back into Grabar that no page shows
    // for the declaration's period and regime are emptied (the next
    // opening empties them), and what the click takes away from what
    // Grabar stores is told in one box, weighed against `against` (none:
    // nothing is told but a typed percentage the click ended).
    void afterRectificationClick(const RectificationClick& click,
                                 const std::optional<QMap<int, QString>>& against);
    void leaveForm();
    void msg(const QString& text, int style);
    void publishState();
    void setScroll(int h, int v);
    bool rectifiesIgvOrNot() const;
    bool rectifiesIncomeTaxOrNot() const;
    void closeByRule(int n);
    void emptyByRule(int n);
    void place(const QString& name, int top);
    void placeBox(int box, const QString& label, int top);
    QString periodFromMask() const;

    DeclarationModel& m_;
    platform::Database* db_;
    NullFormPort nullPort_;
    NoLookups noLookups_;
    FormPort* port_;
    DeclarationLookups* lookups_;
    int tab1_ = 0;
    int tab2_ = 1;
    bool loaded_ = false;
    // The boxes a notice of the load emptied and named (the IGV rate, the
    // versions before 4.2 and 4.4).
    QSet<int> toldByNotices_;
    // The identification's questions an opened declaration left
    // unanswered: they hide no box, in the form as opened nor in the
    // answers' tries.
    unsigned unansweredAtOpening_ = 0;
    // The boxes the load's rules of the period and the answers close and
    // empty (a stored amount there goes, named by its cause).
    QSet<int> emptiedByRules_;
    // The boxes a concept's closing emptied with the column of a stored
    // rectification that its opening again does not give back, while the
    // click that closed it is weighed.
    QSet<int> emptiedForGood_;

    // A new declaration before its first period was accepted: what every
    // period entry lays its period's window out from.
    std::optional<FormSnapshot> start_;

    // A location as the location window left it.
    struct Place {
        QString code;
        QString description;
        QString zoneLabel;
        int zona = 0;
        bool frontera = false;
        bool operator==(const Place&) const = default;
    };
    // One answer the user gave: an option of a question clicked, a concept
    // ticked or unticked, or a location accepted.
    struct Given {
        OptionGroup* group = nullptr;  // an option of this question,
        int tickBox = -1;              // or this concept's tick box,
        bool location = false;         // or the location
        int value = -1;                // the option, or 1 ticked and 0 not
        Place place;
        bool sameQuestion(const Given& o) const {
            return group == o.group && tickBox == o.tickBox && location == o.location;
        }
        bool operator==(const Given&) const = default;
    };
    // The answers given, in the order given: one answer (`run` empty), or
    // a run of answers given `times` times over in a row.
    struct Step {
        Given given;
        std::vector<Step> run;
        int times = 1;
        bool operator==(const Step&) const = default;
    };
    // A new answer noted after the others: where the answers given last
    // repeat those before them, the repeats become one run.
    void noteGiven(const Given& g);
    // `changing` is told, before each change, of the first step it changes.
    static void foldRepeats(std::vector<Step>& steps, const std::function<void(size_t)>& changing);
    // Gives the steps again, each answer where the window takes it; what
    // each question's refusal said is noted in `last`.
    using Said = std::vector<platform::QuietMessages::Box>;
    using LastGiven = std::vector<std::pair<const Given*, Said>>;
    void giveAgain(const std::vector<Step>& steps, platform::QuietMessages& silent,
                   LastGiven& last);
    void giveAgain(const Given& g, platform::QuietMessages& silent, LastGiven& last);
    // The answer as the window holds it now.
    Given asNow(const Given& g) const;
    bool inEffect(const Given& g) const;
    // Whether the user could give the answer in the window as it stands.
    bool windowTakes(const Given& g) const;
    void give(const Given& g);
    // Shows, once, what the window of the period in force said refusing
    // an answer the user gave.
    void tellRefusals();

    // What the user gave the new declaration since its first period was
    // accepted: the answers in the order given (an answer's effects can
    // rest on the answers given before it: a regime left for another keeps
    // what it answered for the user), repeats folded into runs, and the
    // boxes typed (each with what the typing left in it).
    std::vector<Step> given_;
    std::vector<std::pair<int, QString>> typed_;
    // The approved resolution's answer and the number, date and
    // coefficient the user typed with it, as the window of the last period
    // held them (no answer: none given); an answer the window of a period
    // did not take stays noted with its fields for the next period typed.
    FormState::SetAsideResolution resolution_;
    // What the questions said refusing answers when the period in force
    // (`refusedIn_`) was laid out, not told yet.
    std::vector<platform::QuietMessages::Box> refusals_;
    QString refusedIn_;
    // The taxpayer and period (RUC + YYYYMM) whose window the form shows.
    QString laidOutFor_;
    // Boxes 315 and 380 as the opened declaration's rows filled them.
    QString storedPercentage_, storedCoefficient_;

    // What a given-up action puts back (action_guard.cpp): one checkpoint
    // for each action running, the outermost first.
    struct Checkpoint;
    std::vector<Checkpoint*> checkpoints_;
    int actionDepth_ = 0;
    bool givenUp_ = false;  // an action inside the one running was given up
    // The answers and amounts given grow with every click and key: an
    // action keeps of them only what it changes. Called before given_ or
    // typed_ changes from its item `from` on.
    void changingGiven(size_t from);
    void changingTyped(size_t from);
    // Runs a step of the action running whole: a database error in it puts
    // the form back as it stood before the step, and goes on to the caller.
    void wholeOrNothing(const std::function<void()>& step);
    // The period field's text once the action is given up, where the action
    // changed the period ("": as before the action): a stop or a fault
    // leaves the field showing the period the window stands for.
    QString periodFieldGivenUp_;
    // The field shows again the period laid out, over a part of another
    // period typed before the stopped key (whose changes stand): leaving
    // the field lays the period out again, with all the user gave.
    bool layOutAgain_ = false;
};

// "MM/YYYY" -> "YYYYMM" (the last four characters, trimmed, and the first two).
QString periodOfMask(const QString& mask);
// "YYYYMM" -> "MM/YYYY".
QString maskOfPeriod(const QString& periodo);

}  // namespace declaration
