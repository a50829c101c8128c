// The form-level state of the declaration form that the load, the save,
// the box engine and the questions share (members of Frm619 in the
// original), and the few controls of other windows the box formulas read
// or write. Created with the form and reset by its load.
#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "declaration/answers.h"

namespace declaration {

enum class Background {
    White,       // open for entry (&H00FFFFFF)
    ButtonFace,  // closed or computed (&H8000000F)
    Cyan,        // filled by an assistant or a list, or an input coefficient (&H00FFFF00)
};

struct FormState {
    bool bModificado = false;    // changed since loaded or saved
    bool bCargando = false;      // the load is filling a saved declaration's boxes
    bool bFormCargado = false;   // False from the start of the load until its end
    std::vector<int> aCasillas;  // the form's 129 box numbers (filled by the load)
    QString sCasillasVentas;     // "100-124-125-160-162-102-126", set by the change handler
    bool bVentasRectificadas = false;
    bool bAvisoPendiente = false;  // a notice waits for the next box taking the focus
    QString sAviso;
    bool bAvisoGrabar = false;  // a notice waits for the Grabar button
    QString sAvisoGrabar;
    double dFactorMin125 = 0;  // factors of box 125 against box 124 (PARAM 816 kinds 1, 2)
    double dFactorMax125 = 0;
    double dTopeMin125 = 0;  // box 124 times each factor, whole units
    double dTopeMax125 = 0;
    bool bConvenio = false;            // the taxpayer holds stability-agreement IGV rates
    QString sCasilla130;               // net sales base of the IGV own account, plain text
    bool bRectificaCargada = false;    // the opened declaration was saved as rectifying
    bool agreementTabEnabled = false;  // tab 0 ("&Convenios") of SSTab2 is enabled
    int iArcMens = 0;                  // message file open during a report-mode validation

    // Kept for the load, the save and the questions (set by them).
    bool bCambioRegimen = false;  // the income regime was changed by the user
    bool bSalirAlGrabar = false;  // the save was started by Salir
    int iTrabajadores = 0;        // fee-receipt workers (rows of the workers grid)
    QString sVersionDecla;        // version the opened declaration was saved with
    // The loaded texts of the payable boxes 189, 195, 307, 385, 379, 551,
    // 309, 310, 311, 194 and 345 (slots 0 to 10), written back when a
    // concept's debt boxes are enabled again.
    QString aValorCargado[11];
    // Index of the last income regime whose handling ran to its end, as a
    // digit; empty until a regime is accepted (written by the regime options).
    QString sRegimenAnterior;

    // What the opening of a saved declaration left to the user's own
    // answer: a co-operative partner's "Si" stored under another regime,
    // whose answer (the "No" Grabar asks for, its "Si" again, or the
    // special regime chosen with it) names the amounts it empties, and a
    // rectification stored with no concept ticked, whose first tick gives
    // the reminder the rectification's "Si" gives.
    bool copAgraLeftToAnswer = false;
    bool conceptReminderOwed = false;
    // The approved resolution's answer and fields that the closing of its
    // frame set aside: shown unanswered and empty while it is closed, and
    // given back when it opens again (no answer: nothing set aside).
    struct SetAsideResolution {
        int answer = -1;
        QString number, date, coefficient;
        bool operator==(const SetAsideResolution&) const = default;
    };
    SetAsideResolution resolutionSetAside;
    // The agreement rates a rectification left out with its IGV concept:
    // the rectification's "No" gives them back with the IGV.
    bool agreementSetAside = false;
    // The path of a rectification's ticks, for what a tick tells: the first
    // tick after the rectification's "Si" (or after an opening with no
    // concept ticked) weighs only its own concept, and a tick after an
    // untick that left no concept ticked is weighed against the rows Grabar
    // stored before that untick and the boxes the user had given then.
    bool firstTickAfterSi = false;
    std::optional<QMap<int, QString>> rowsBeforeNoConcept;
    QSet<int> givenBeforeNoConcept;
    // The boxes Grabar keeps that a click closed with their page, emptied
    // as the next opening empties them: what each held, and whether the
    // user gave it. A click that shows one again gives it back.
    QMap<int, std::pair<QString, bool>> hiddenSetAside;
    // The boxes whose value the user's own last act set (a key, a paste,
    // Aceptar in the box's window, a choice in its list) and no formula or
    // handler has written since: what a click takes from them is the
    // user's, and is named.
    QSet<int> givenByUser;

    bool operator==(const FormState&) const = default;
};

// The agreement-rate fields TxtTasaVen (sales, "040") and txtTasaCom
// (purchases, "041"): rates in percent as text.
struct RateField {
    QString text;
    bool enabled = true;
    Background background = Background::White;
    bool operator==(const RateField&) const = default;
};

// The maker's payment-form control FormaDePagoMXR1 (its text properties).
struct PaymentForm {
    QString Monto;     // amount to pay
    QString TipoPago;  // "C" cheque, "E" cash
    QString CodBanco;  // "XX" for none
    QString NroCheque;
    bool operator==(const PaymentForm&) const = default;
};

// The frame of the IGV JUSTO question (the answer is Answers::optIgvJusto).
struct IgvJustoFrame {
    bool frameEnabled = true;  // frmIgvJusto
    bool labelEnabled = true;  // lblIgvJusto
    bool operator==(const IgvJustoFrame&) const = default;
};

// The location labels of the identification tab.
struct LocationLabels {
    QString lblUbigeo;  // six-digit location code
    QString DesUbigeo;  // its description
    bool operator==(const LocationLabels&) const = default;
};

}  // namespace declaration
