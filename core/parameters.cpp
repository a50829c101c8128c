// Parameter rows, the values in force for the period, the rates of the
// period and the parameter control sum.
#include "core/funciones_generales.h"
#include "core/globals.h"
#include "core/modgen00.h"
#include "core/modgen01.h"
#include "core/renta.h"
#include "core/runtime_error.h"
#include "platform/recordset.h"
#include "platform/text.h"
#include "platform/utilitario.h"

using core::asText;
using core::snapshot;
using platform::Recordset;
using platform::valueText;
using platform::vb::Val;

namespace {

// A number read from a parameter field, written back as a value text.
QString valueOf(const QVariant& v) {
    return valueText(Val(platform::trimBlanks(asText(v))));
}

// The in-force walk: the value of the last row read; "" for none.
QString lastValue(Recordset rs, const QString& column) {
    QString value;
    for (; !rs.eof(); rs.moveNext()) value = valueOf(rs.value(column));
    return value;
}

// The rows of a rate of parameter 998 (or another number) whose start is
// not after `bound`, in order of start.
Recordset rateRows(const QString& numero, const QString& codigo, const QString& bound) {
    return snapshot(QStringLiteral("SELECT MID(ARGUMENTO,8,6) AS PER, mid(FUNCION,2,6) AS IGV"
                                   " FROM PARAM WHERE numero = ? AND MID(ARGUMENTO,8,6) <= ?"
                                   " AND MID(ARGUMENTO,1,6) = ? ORDER BY MID(ARGUMENTO,8,6)"),
                    {numero, bound, codigo});
}

// The first walk of the IGV list: the rate of the last row in force and
// the start of that row, kept only when two rows or more are in force.
struct FirstWalk {
    bool any = false;
    QString lastRate;
    QString bound;
};

FirstWalk firstWalk(const QString& codigo) {
    FirstWalk w;
    Recordset rs = rateRows(QStringLiteral("998"), codigo, gsPeriodo);
    int count = 0;
    QString lastStart;
    for (; !rs.eof(); rs.moveNext()) {
        ++count;
        w.lastRate = valueOf(rs.value(QStringLiteral("IGV")));
        lastStart = asText(rs.value(QStringLiteral("PER")));
    }
    w.any = count > 0;
    if (count >= 2) w.bound = lastStart;
    return w;
}

}  // namespace

// ---- Parameter reader ------------------------------------------------------------

QString LeeParam(const QString& numero, const QString& argumento, int length, int start) {
    Recordset rs =
        snapshot(QStringLiteral(" Select Argumento, mid(Funcion, ?, ?) as Func From Param "
                                " Where Numero = ? and Argumento = ?"),
                 {start, length, numero, argumento});
    if (rs.isEmpty()) return QString();
    return asText(rs.value(QStringLiteral("Func")));
}

QStringList paramComboItems(const QString& numero, const QString& patron, int length, int start) {
    // The original engine's wildcards in the engine's own: "*" any text,
    // "?" one character.
    QString like = patron;
    like.replace(QLatin1Char('*'), QLatin1Char('%')).replace(QLatin1Char('?'), QLatin1Char('_'));
    // Ordered by the piece shown, without regard to case as the original
    // engine sorted texts.
    Recordset rs = snapshot(
        QStringLiteral(" Select Argumento, mid(Funcion, ?, ?) as Func From Param "
                       " Where Numero = ? and Argumento LIKE ? Order By Func COLLATE NOCASE"),
        {start, length, numero, like});
    QStringList items;
    for (; !rs.eof(); rs.moveNext()) {
        const QString arg = asText(rs.value(QStringLiteral("Argumento")));
        const QString piece = asText(rs.value(QStringLiteral("Func")));
        QString item =
            platform::goUtilitario()->CompletaEspacios(arg, 12) + QString(5, QLatin1Char(' '));
        if (!platform::trimBlanks(piece.left(15)).isEmpty()) item += piece;
        items << item;
    }
    return items;
}

// ---- Values in force ----------------------------------------------------------------

QString TasaVigente(const QString& codigo, const QString& numero) {
    return lastValue(rateRows(numero, codigo, gsPeriodo), QStringLiteral("IGV"));
}

QString TasaVigenteTipo(const QString& codigo, const QString& numero, const QString& tipo) {
    return lastValue(
        snapshot(QStringLiteral("SELECT MID(ARGUMENTO,8,6) AS PER, mid(FUNCION,2,6) AS IGV"
                                " FROM PARAM WHERE numero = ? AND MID(ARGUMENTO,8,6) <= ?"
                                " AND MID(ARGUMENTO,7,1) = ? AND MID(ARGUMENTO,1,6) = ?"
                                " ORDER BY MID(ARGUMENTO,8,6)"),
                 {numero, gsPeriodo, tipo, codigo}),
        QStringLiteral("IGV"));
}

QString TasaIgvVigente(const QString& codigo) {
    const FirstWalk w = firstWalk(codigo);
    if (!w.any) return QString();
    QString result = w.lastRate;
    // The second walk, bounded by the last start: with one row in force
    // the bound is empty and it finds nothing.
    Recordset rs = rateRows(QStringLiteral("998"), codigo, w.bound);
    const int count = rs.recordCount();
    for (int i = 0; i < count - 1; ++i, rs.moveNext()) {
        const QString rate = valueOf(rs.value(QStringLiteral("IGV")));
        if (rate < gsTasaMenor) gsTasaMenor = rate;
        if (result < rate) result = rate;
    }
    return result;
}

QString TopeRecibo() {
    const QString v = lastValue(
        snapshot(QStringLiteral("SELECT MID(ARGUMENTO,1,6) AS PER, mid(FUNCION,1,9) AS IGV"
                                " FROM PARAM WHERE numero='977' AND"
                                " MID(ARGUMENTO,1,6) <= ? ORDER BY MID(ARGUMENTO,1,6)"),
                 {gsPeriodo}),
        QStringLiteral("IGV"));
    return v.isEmpty() ? QStringLiteral("-1") : v;
}

QString LimiteVigente(int tipo) {
    Recordset rs = snapshot(QStringLiteral("SELECT ARGUMENTO AS Arg, FUNCION AS Fun FROM PARAM"
                                           " WHERE numero='816' AND mid(ARGUMENTO,9,1)='1' AND"
                                           " mid(FUNCION,39,1)='1' AND mid(ARGUMENTO,1,6) <= ?"
                                           " ORDER BY ARGUMENTO"),
                            {gsPeriodo});
    QString value;
    for (; !rs.eof(); rs.moveNext()) {
        const QString fun = asText(rs.value(QStringLiteral("Fun")));
        value = valueOf(tipo == 1 ? fun.mid(5, 10) : fun.mid(21, 10));
    }
    return value;
}

QString ObtenerUIT() {
    // A four-character year is not greater than the six-character period
    // when it is the period's year or an earlier one.
    return lastValue(
        snapshot(QStringLiteral("SELECT MID(ARGUMENTO,1,4) AS PER, trim(FUNCION) AS UIT"
                                " FROM PARAM WHERE numero='404' AND"
                                " MID(ARGUMENTO,1,4) <= ? ORDER BY MID(ARGUMENTO,1,4)"),
                 {gsPeriodo}),
        QStringLiteral("UIT"));
}

void ListaTasasIgv(const QString& codigo) {
    const FirstWalk w = firstWalk(codigo);
    if (!w.any) return;
    // With a single rate in force the first walk keeps no bound; that rate
    // is still the list (the annexes print it), so the second walk then
    // runs up to the period itself.
    Recordset rs = rateRows(QStringLiteral("998"), codigo, w.bound.isEmpty() ? gsPeriodo : w.bound);
    QStringList listed;
    int next = 1;
    for (; !rs.eof(); rs.moveNext()) {
        const QString rate = valueOf(rs.value(QStringLiteral("IGV")));
        if (!listed.isEmpty() && listed.contains(rate)) continue;
        if (next > 9) throw core::RunTimeError(core::kErrSubscript);
        gaTasasIgv[next] = rate;
        listed << rate;
        next += 2;
    }
}

// ---- Rates of the period ------------------------------------------------------------

QString specialRegimeSubKind(const QString& periodo, const QString& actividad) {
    if (periodo <= QLatin1String("200312")) return QStringLiteral("0");
    if (periodo <= QLatin1String("200809")) {
        return actividad == QLatin1String("0") ? QStringLiteral("2") : QStringLiteral("1");
    }
    return QStringLiteral("3");
}

void CargarTasas() {
    gsTasaIgv = TasaVigente(QStringLiteral("010101"), QStringLiteral("998"));
    gsTasaIev = TasaVigente(QStringLiteral("010103"), QStringLiteral("801"));
    gsTasaIvap = TasaVigente(QStringLiteral("010106"), QStringLiteral("808"));
    gsTasaIgvArroz = TasaVigente(QStringLiteral("010105"), QStringLiteral("802"));
    gsTasaCuarta = TasaVigente(QStringLiteral("030402"), QStringLiteral("803"));
    gsTasaIes = TasaVigente(QStringLiteral("050802"), QStringLiteral("804"));
    gsTasaRer = TasaVigenteTipo(QStringLiteral("031101"), QStringLiteral("805"),
                                specialRegimeSubKind(gsPeriodo, gsActividad));
    if (gsPeriodo >= QLatin1String("201701")) {
        gsTasaMype = TasaVigente(QStringLiteral("031201"), QStringLiteral("998"));
    }
    gsTasaVenta = gsTasaIgv;
    gsTasaCompra = gsTasaIgv;

    gsTasaMenor = TasaVigente(QStringLiteral("010101"), QStringLiteral("998"));
    const QString w = TasaIgvVigente(QStringLiteral("010101"));
    if (w < gsTasaMenor) {
        gsTasaMayor = gsTasaMenor;
        gsTasaMenor = w;
    } else {
        gsTasaMayor = w;
    }

    gsTopeRecibo = TopeRecibo();
    gsDietaFactor = LeeParam(QStringLiteral("974"), QStringLiteral("985001"), 5, 1);
    gsDietaTasa = LeeParam(QStringLiteral("974"), QStringLiteral("985001"), 5, 7);
}

QString rateByTaxCode(const QString& codigo) {
    if (codigo == QLatin1String("010101")) return gsTasaIgv;
    if (codigo == QLatin1String("010103")) return gsTasaIev;       // rice producers' IGV
    if (codigo == QLatin1String("010105")) return gsTasaIgvArroz;  // IEV
    if (codigo == QLatin1String("010106")) return gsTasaIvap;
    if (codigo == QLatin1String("030402")) return gsTasaCuarta;
    if (codigo == QLatin1String("050802")) return gsTasaIes;
    if (codigo == QLatin1String("031101")) return gsTasaRer;
    if (codigo == QLatin1String("031201")) return gsTasaMype;
    return QString();
}

// ---- Parameter control sum ------------------------------------------------------------

double SumaControlParam() {
    gsSql = QStringLiteral("SELECT * FROM PARAM WHERE numero='981' AND substr(argumento,1,4) = ?");
    Recordset list = snapshot(gsSql, {gsFormulario});
    const QString f = list.isEmpty()
                          ? QString()
                          : platform::trimBlanks(asText(list.value(QStringLiteral("Funcion"))));
    const int groups = static_cast<int>((f.size() + 1) / 4);
    double total = 0;
    for (int i = 0; i < groups; ++i) {
        const QString t = f.mid(4 * i, 3);
        gsSql = QStringLiteral("SELECT * FROM PARAM WHERE numero = ?");
        double sum = 0;
        for (Recordset rs = snapshot(gsSql, {t}); !rs.eof(); rs.moveNext()) {
            sum += Val(platform::trimBlanks(asText(rs.value(QStringLiteral("Correl_param")))));
        }
        total += Val(t) * sum;
    }
    return total;
}

// ---- Fourth-category rates ----------------------------------------------------------------

namespace Renta {

QString ObtieneTasa(const QString& numero, const QString& clave) {
    Recordset rs = snapshot(
        QStringLiteral("Select funcion From param Where numero = ? And Trim(argumento) = ?"),
        {numero, clave});
    if (rs.isEmpty()) return QStringLiteral(" ");
    const QString f = asText(rs.value(0));
    const int width = clave == QLatin1String("031101019990101") ? 5 : 4;
    return valueText(Val(f.mid(2, width)) * 100);
}

QStringList fourthCategoryRateItems(const QString& numero) {
    Recordset rs = snapshot(QStringLiteral("Select Funcion, Argumento From param Where Numero = ?"
                                           " And substr(Argumento,1,7) = '0304020'"),
                            {numero});
    QStringList items;
    for (; !rs.eof(); rs.moveNext()) {
        const QString f = asText(rs.value(QStringLiteral("Funcion")));
        const QString arg = asText(rs.value(QStringLiteral("Argumento")));
        if (platform::trimBlanks(f.left(10)).isEmpty()) continue;
        if (gbDesde1999 && Val(arg.mid(7, 6)) < 199901) continue;
        items << valueText(Val(f.mid(2, 4)) * 100) + QString(100, QLatin1Char(' ')) + arg;
    }
    return items;
}

}  // namespace Renta
