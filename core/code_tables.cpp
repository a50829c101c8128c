// Code tables among the parameter rows: document types (044), banks (004)
// and geographic codes (030 departments, 031 provinces, 001 districts).
#include "core/funciones_generales.h"
#include "core/globals.h"
#include "core/modgen00.h"
#include "core/runtime_error.h"
#include "platform/recordset.h"
#include "platform/text.h"
#include "platform/utilitario.h"

using core::asText;
using core::snapshot;
using platform::Recordset;
using platform::vb::Val;

namespace {

// Looks up Param rows by number and argument and cuts names, lengths and flags out of fixed
// character positions of Funcion. The bank and geographic lists go through codeNames; the single
// lookups take one row each and differ in what a missing row does: a default, an empty result,
// false or an error. Two functions also leave results in globals: CargaTiposDoc fills gaTipoDoc,
// and DescUbigeo sets gyZona and gbFrontera. Positions in the SQL count from 1 and those in
// QString::mid from 0, so mid(Funcion,46,2) and f.mid(45, 2) are the same characters.
QString completaEspacios(const QString& text, int n) {
    return platform::goUtilitario()->CompletaEspacios(text, n);
}

// The first row's Funcion piece of a code; a missing row is the engine's
// "no current record", as the original read it without testing.
QString requiredName(const QString& sql, const QString& argumento, int length) {
    Recordset rs = snapshot(sql, {argumento});
    if (rs.isEmpty()) throw core::RunTimeError(platform::dberr::NoCurrentRecord);
    return platform::trimBlanks(asText(rs.value(QStringLiteral("Funcion"))).left(length));
}

// Columns are read by position, so a query given here must select the code first and the name
// second; aliases play no part. The list keeps the order of the query and is empty when no row
// matches.
QList<CodeName> codeNames(const QString& sql, const QVariantList& params) {
    QList<CodeName> out;
    for (Recordset rs = snapshot(sql, params); !rs.eof(); rs.moveNext()) {
        out << CodeName{platform::trimBlanks(asText(rs.value(0))),
                        platform::trimBlanks(asText(rs.value(1)))};
    }
    return out;
}

}  // namespace

// ---- Document types --------------------------------------------------------------------

int LongitudDocumento(const QString& tipo) {
    Recordset rs = snapshot(QStringLiteral(" Select mid(Param.Funcion,46,2) as LenDoc From Param "
                                           " Where Numero='044' AND Argumento = ?"),
                            {platform::trimBlanks(tipo)});
    // The default of 8 covers a missing row only: a row whose length piece is blank gives 0, since
    // Val reads blank text as 0.
    if (rs.isEmpty()) return 8;
    return static_cast<int>(Val(asText(rs.value(0))));
}

// `columna` is a position in Funcion counted from 1; a type is listed when that character is '1'.
// Characters 56 and 57 of Funcion set the order of the list, not the code.
QStringList documentTypeItems(int columna) {
    Recordset rs =
        snapshot(QStringLiteral(
                     " SELECT format(trim(Par1.Argumento),'00') as Codigo,"
                     " mid(Par1.Funcion,1,30) as TipoDoc, mid(Par1.Funcion,46,2) as LenDoc,"
                     " mid(Par1.Funcion,128,1) as TipoDato, mid(Par1.Funcion,130,1) as TipoLongitud"
                     " FROM Param as Par1 WHERE Par1.Numero = '044' and mid(Funcion, ?, 1) = '1'"
                     " Order By mid(Funcion,56,2)"),
                 {columna});
    QStringList items;
    for (; !rs.eof(); rs.moveNext()) {
        // The code is formatted to two digits, so type 6 starts its item with "06". The kinds of
        // data and length follow the document length, each after one blank.
        items << asText(rs.value(QStringLiteral("Codigo"))) + QStringLiteral("  -  ") +
                     completaEspacios(asText(rs.value(QStringLiteral("TipoDoc"))), 60) +
                     platform::trimBlanks(asText(rs.value(QStringLiteral("LenDoc")))) +
                     QLatin1Char(' ') +
                     platform::trimBlanks(asText(rs.value(QStringLiteral("TipoDato")))) +
                     QLatin1Char(' ') +
                     platform::trimBlanks(asText(rs.value(QStringLiteral("TipoLongitud"))));
    }
    return items;
}

bool ValidaNumeroDocumento(const QString& tipo, const QString& numero) {
    if (platform::trimBlanks(tipo).isEmpty() || platform::trimBlanks(numero).isEmpty())
        return false;
    // "06" and "6" name the same type.
    Recordset rs =
        snapshot(QStringLiteral(" Select Funcion From Param Where Numero='044' AND Argumento = ?"),
                 {platform::valueText(Val(tipo))});
    // An unknown type refuses every number; the default length of LongitudDocumento does not apply
    // here.
    if (rs.isEmpty()) return false;
    const QString f = asText(rs.value(0));
    const int length = static_cast<int>(Val(f.mid(45, 2)));
    const int n = static_cast<int>(platform::trimBlanks(numero).size());
    // With a kind of 0 or blank the length is a maximum, otherwise it must be met exactly. For a
    // length of 8, a number of 7 characters passes under the first rule and fails under the
    // second. Outer blanks are not counted.
    bool ok = Val(f.mid(129, 1)) == 0 ? n <= length : n == length;
    // The characters are asked even when the length has failed.
    const platform::Utilitario* u = platform::goUtilitario();
    const bool chars = Val(f.mid(127, 1)) == 0 ? u->ValidaDocumento(numero, 0, 0)
                                               : u->ValidaDocumentoTipoDato(numero, 0, 0, 0);
    return ok && chars;
}

void CargaTiposDoc() {
    Recordset rs = snapshot(QStringLiteral(
        "Select funcion, argumento From param Where numero='044' Order by val(argumento)"));
    for (; !rs.eof(); rs.moveNext()) {
        const QString f = asText(rs.value(QStringLiteral("funcion")));
        // Only rows flagged '1' at this index are kept. A Funcion too short to reach it gives an
        // empty piece and is skipped as well.
        if (f.mid(74, 1) != QLatin1String("1")) continue;
        const double code = Val(asText(rs.value(QStringLiteral("argumento"))));
        // The table has entries 1 to 50 only; other codes cannot be kept.
        if (code < 1 || code > 50) continue;
        // Entries without a flagged row keep what they held before, as the table is not cleared
        // first.
        gaTipoDoc[static_cast<int>(code)] = f.mid(31, 10);
    }
    // Set after the loop so that it replaces whatever a row with code 9 stored, and is there even
    // without such a row.
    gaTipoDoc[9] = QStringLiteral("RUC");
}

// ---- Banks -----------------------------------------------------------------------------

QString NombreBanco(const QString& codigo) {
    // Only the stored argument is trimmed, so `codigo` must come without blanks around it.
    Recordset rs =
        snapshot(QStringLiteral("SELECT MID(ARGUMENTO,1,2) as codigo, mid(FUNCION,1,36) as descrip "
                                "FROM PARAM WHERE NUMERO='004' AND TRIM(ARGUMENTO) = ?"),
                 {codigo});
    // An unknown bank gives an empty name and no error, unlike the place names of DescUbigeo.
    if (rs.isEmpty()) return QString();
    return platform::trimBlanks(asText(rs.value(QStringLiteral("descrip"))));
}

// The row with code '00' is left out of the list, though NombreBanco can still find it.
QList<CodeName> bankList() {
    return codeNames(
        QStringLiteral("SELECT TRIM(ARGUMENTO) as codigo, mid(FUNCION,1,36) as descrip "
                       "FROM PARAM WHERE NUMERO='004' AND TRIM(ARGUMENTO) <> '00'"
                       " ORDER BY ARGUMENTO"),
        {});
}

// ---- Geographic codes ---------------------------------------------------------------------

QString DescUbigeo(const QString& codigo) {
    // The code holds its parents as prefixes: "150132" reads department "15", province "1501" and
    // district "150132". A missing row at any level throws before gyZona and gbFrontera are
    // touched, so they keep their earlier values.
    const QString dep =
        requiredName(QStringLiteral("Select * from param where numero='030' and argumento = ?"),
                     codigo.left(2), 26);
    const QString prov =
        requiredName(QStringLiteral("Select * from param where numero='031' and argumento = ?"),
                     codigo.left(4), 26);
    const QString dist = requiredName(
        QStringLiteral("Select * from param where numero='001' and argumento = ?"), codigo, 31);
    const QString description = dep + QLatin1Char('-') + prov + QLatin1Char('-') + dist;

    Recordset rs = snapshot(
        QStringLiteral("Select mid(funcion,60,21) From param Where numero='001' and argumento = ?"),
        {codigo});
    const QString flags = rs.isEmpty() ? QString() : asText(rs.value(0));
    // The position of the first '1', counted from 1; indexOf gives -1 when there is none, which
    // makes p 0.
    const int p = static_cast<int>(flags.indexOf(QLatin1Char('1'))) + 1;
    // A first '1' in third place gives zone 3 and no frontier; one in twelfth place gives the
    // frontier with zone 1. Without any '1' the zone is 0.
    if (p < 10) {
        gyZona = p;
        gbFrontera = false;
    } else {
        gbFrontera = true;
        gyZona = 1;
    }
    return description;
}

QList<CodeName> departmentList() {
    return codeNames(QStringLiteral("SELECT Argumento, mid(Funcion,1,26) FROM PARAM"
                                    " WHERE Numero='030' ORDER BY Argumento"),
                     {});
}

// `departamento` is compared with the first two characters of the argument, so it must be the
// two-character code; anything else gives an empty list.
QList<CodeName> provinceList(const QString& departamento) {
    return codeNames(QStringLiteral("SELECT Argumento, mid(Funcion,1,26) FROM PARAM"
                                    " WHERE Numero='031' AND substr(Argumento,1,2) = ?"
                                    " ORDER BY Argumento"),
                     {departamento});
}

// `provincia` must be the four-character code, department included. Names take 31 characters here,
// as for the district in DescUbigeo, against 26 in the other two levels.
QList<CodeName> districtList(const QString& provincia) {
    return codeNames(QStringLiteral("SELECT Argumento, mid(Funcion,1,31) FROM PARAM"
                                    " WHERE Numero='001' AND substr(Argumento,1,4) = ?"
                                    " ORDER BY Argumento"),
                     {provincia});
}

// ---- Combo lookup -----------------------------------------------------------------------------

int comboMatchIndex(const QStringList& items, const QString& valor, int n) {
    if (items.isEmpty()) return -1;
    const QString wanted = platform::trimBlanks(valor);
    for (int i = 0; i < items.size(); ++i) {
        if (platform::trimBlanks(items.at(i).left(n)) == wanted) return i;
    }
    // A caller cannot tell this fallback from a real match on the last item; it has to compare the
    // texts itself if that matters.
    return static_cast<int>(items.size()) - 1;
}
