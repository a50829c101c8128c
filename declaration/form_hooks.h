// Procedures of the declaration form that belong to other parts of the
// program, as the model calls them. Each part fills its own entries when
// the form's model is made (see the wiring in the form's window); an empty
// entry does nothing, a check that is empty passes and a count that is
// empty gives 0. Procedures that run inside the save's transaction throw
// platform::DbError on the first failure; the save rolls back and reports
// it once.
#pragma once

#include <QString>
#include <functional>

namespace declaration {

// The questions of the identification that keep the other tabs out of
// reach while they are left unanswered (FormHooks::unansweredQuestions).
enum UnansweredQuestion : unsigned {
    kUnansweredArroz = 1u << 0,      // the rice producer
    kUnansweredRegime = 1u << 1,     // the income-tax regime
    kUnansweredDl885 = 1u << 2,      // Ley 27360
    kUnansweredLocation = 1u << 3,   // the location of a zone regime
    kUnansweredGra = 1u << 4,        // taxed operations
    kUnansweredAdqArroz = 1u << 5,   // rice bought from producers
    kUnansweredTercera = 1u << 6,    // third-category withholdings
    kUnansweredExonerado = 1u << 7,  // exoneration
    // Answers the checks refuse until the user gives another one: a
    // rectification that ticks no concept, or whose concepts leave out a
    // "Si" to the withholdings' or perceptions' questions, and the
    // co-operative partner's "Si" under a regime other than the special one.
    kUnansweredConcepto = 1u << 8,
    kUnansweredCopAgra = 1u << 9,
};

struct FormHooks {
    // ---- Validation ---------------------------------------------------------------
    // Modes as the checks take them: "0" report into the message file, "1"
    // interactive (first failure in a box), "2" silent.
    std::function<bool(const QString& modo)> ValIdent;
    std::function<bool(const QString& modo)> ValPreguntas;
    std::function<bool(const QString& tipo)> ValidaTodo;
    // The last tab of SSTab1 a user can bring forward from the
    // identification tab as the form's answers stand, by the checks of
    // leaving it (asked without a message, a tab change or a line written):
    // 7 every tab, 0 the identification alone. Empty: every tab.
    std::function<int()> lastTabReached;
    // The identification's questions that hold the other tabs back only
    // for want of an answer (a bit of UnansweredQuestion each) as the form
    // stands: asked again, never answered, or the location not chosen or no
    // longer known. Empty: none.
    std::function<unsigned()> unansweredQuestions;
    // lastTabReached with the questions of `answering` taken as the user
    // will answer them: the tabs the answers given leave within reach.
    // Empty: lastTabReached.
    std::function<int(unsigned answering)> lastTabOnceAnswered;

    // ---- Detail lists: loading ------------------------------------------------------
    // The loaders the form's load runs after BorroTemporal when the open mode
    // is not new (CargaTemporal, CargaTemporalPER, CargaTemporal336,
    // CargaTemporalPEVEIN, CargaTemSum), and the third-category one, run at
    // its own later place.
    std::function<void()> CargaTemporales;
    std::function<void()> CargaTemporalTercera;
    std::function<void()> SumaInicio;  // the totals and counts under the grids

    // ---- Detail lists: saving (inside the save's transaction) ----------------------
    // Steps 1-4 of the lists' save (before the answer pseudo-boxes) and
    // step 5 (after them); they read the period and the list answers from
    // the model. Graba_Rta writes the fee receipts (Especial and MYPE call
    // BorroOri, of the persistence, instead).
    std::function<void()> GrabarListas;
    std::function<void()> GrabarListasFin;
    std::function<void()> Graba_Rta;
    // Counts the save writes into its pseudo-boxes.
    std::function<QString()> NumDua;
    std::function<QString()> NumSuministros;
    // Rows of a permanent detail table for the declaration (tipo when not
    // empty).
    std::function<int(const QString& tabla, const QString& periodo, const QString& ruc,
                      const QString& tipo)>
        CanTuplas;

    // ---- Detail lists: checks of the working rows the validation runs -------------
    // MontoCero("R") / ("P"): a working withholding / perception voucher
    // with an amount of 0 (an empty entry finds none). ValGrillaRec: no
    // fee receipt dated after the period. ValGrillaAnt, ValTasaAnt: the
    // first receipt to check ("<document> Recibo: <number>"), or "".
    std::function<bool(const QString& tipo)> MontoCero;
    std::function<bool()> ValGrillaRec;
    std::function<QString()> ValGrillaAnt;
    std::function<QString()> ValTasaAnt;

    // ---- Detail lists: called by the questions ---------------------------------------
    std::function<void()> BorroRer;
    std::function<void()> BorraSuministros;
    std::function<void(int tipo)> Recalcula179171;  // 0: box 179; other: box 171
    std::function<void()> Recalcula325;
    std::function<int()> CanComprobantes;
    std::function<int()> CanComprobantesPER;
    std::function<int()> CanComprobantesTercera;
    std::function<int()> workerCount;  // working TMPF985RDCAB headers (the workers grid)
    // The total of box 336's list of excess payments as the list shows it
    // ("": no payment, or a list that could not be loaded).
    std::function<QString()> excessPaymentsTotal;

    // ---- Voucher windows' procedures the lists call after a deletion -----------------
    std::function<void()> refrescargrid;     // withholdings grid
    std::function<void()> RefrescarGridPER;  // perceptions grid
    std::function<void()> refrescargridTercera;
    // "R" withholdings (box 179), "P" perceptions (171), "T" third category (326).
    std::function<void(const QString& tipoRetencion)> SumaTotal;
    std::function<void()> CanCab;
    std::function<void()> CanCabPER;
    std::function<void()> CanCabTercera;

    // ---- Form window: layout and identification -----------------------------------
    std::function<void(int iTipo)> DesDeuda;
    std::function<void(int iTipo)> HabDeuda;
    std::function<void()> OrdenaDeuda;
    std::function<void()> DeterAntigua;
    std::function<void()> DeterNuevaSinRet;
    std::function<void()> DeterNueva;
    std::function<void()> Determinacion2006;
    std::function<void(int posicion)> Subeframe;
    std::function<void()> CargaIdent;
    std::function<void()> unloadForm;  // the save started by Salir closes the form
    // A rectified concept ticked or unticked by another handler of the
    // window (Grabar's question on the sales rectified): it runs what the
    // user's own tick runs. Empty: the tick box alone.
    std::function<void(int index, bool ticked)> conceptClicked;

    // ---- Persistence: assistants' arrays --------------------------------------------
    std::function<void()> BorraCasAsi301;
    std::function<void()> BorraCasCoef;

    // ---- The window ----------------------------------------------------------------
    // Runs a user's action in a part of the form's window (a list's button)
    // as the window runs its own: a database error gives it up whole. False
    // when it was given up; empty: the action just runs.
    std::function<bool(const std::function<void()>& action)> runAction;
};

// Calls a hook when filled: `call(h.X)`, `call(h.Y, 3)`.
template <typename R, typename... A, typename... B>
R callHook(const std::function<R(A...)>& f, B&&... args) {
    if (f) return f(std::forward<B>(args)...);
    if constexpr (std::is_same_v<R, bool>)
        return true;
    else
        return R{};
}

}  // namespace declaration
