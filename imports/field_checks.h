// The field checks of the imports, as pure functions of a field, its
// position, what the run knows (the context) and what earlier fields of
// the line, or earlier lines, left (the state). Each check first trims the
// field, may rewrite it into the form that is stored, and answers whether
// it passes; on a refusal `sCodError` of the state holds the code.
#pragma once

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

#include "imports/variants.h"

namespace imports {

// The rule of a document type's number (parameter 044), read once a run.
struct DocumentRule {
    bool found = true;
    int length = 11;
    bool exact = true;       // the length must be met, not only not passed
    bool digitsOnly = true;  // data kind "0"
};

struct CheckContext {
    QString ruc;      // gsRuc
    QString periodo;  // gsPeriodo, YYYYMM
    QDate today;
    QSet<QString> types;  // payment-voucher types the variant admits (parameter 233)
    // Fee receipts.
    QString tasaRenta;  // Busco_tasa of the run
    QString topeRecibo;
    DocumentRule rucRule;
};

// What the checks keep from field to field and from line to line.
struct CheckState {
    QString sCodError;
    // Perceptions and withholdings.
    QString sRucAgente;
    bool bAgenteKorva = false;
    QString sTipoCP;
    QString sTipoVenta;
    QString sSerieCR;
    QString sSerieCP;
    QString sFecPer;
    QString sTipoComp;  // the type in hand, kept by the run
    // Fee receipts.
    QString gsIndRenta;
    QString gsIndIes;
    bool bSuperaTope = false;
};

// Fee receipts, positions 0 to 14 of the prefixed line.
bool Val_Transf_CVS(const CheckContext& c, CheckState& s, QString& Dato, int Posicion);
// P lines, positions 0 to 9.
bool ValidaTransferencia(const CheckContext& c, CheckState& s, QString& Dato, int Posicion);
// PI lines, positions 0 to 5.
bool ValidaTransferenciaPEVEIN(const CheckContext& c, CheckState& s, QString& Dato, int Posicion);
// Withholding vouchers, positions 0 to 9.
bool ValidaTransferenciaRetencion(const CheckContext& c, CheckState& s, QString& Dato,
                                  int Posicion);
// Purchase settlements, positions 0 to 4.
bool ValidaTransferenciaLiquidacion(const CheckContext& c, CheckState& s, QString& Dato,
                                    int Posicion);

// The date of a text written dd/mm/yyyy (an invalid one for any other).
QDate fieldDate(const QString& t);

// A line walked field by field: accepted with its fields in stored form
// (fields[0] is field 1; for fee receipts the entries of the field array,
// index position + 1), or refused with the code of the first failing field.
struct LineCheck {
    bool accepted = false;
    QString code;
    QStringList fields;
};
// The walk of one line of a variant (no look-ups, no rows).
LineCheck checkLine(const Variant& v, const CheckContext& c, CheckState& s, const QString& line);

// Busco_tasa over the fourth-category rows of parameter 998 (Funcion,
// Argumento) in the order read: from 199901 the rate of the row with the
// latest start not after the period, times 100; before, every rate
// followed by "-", the last read first.
QString buscoTasa(const QList<QPair<QString, QString>>& rows, const QString& periodo);

}  // namespace imports
