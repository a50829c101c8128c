/*
 * Holds what sets the five import kinds apart and the text work that goes with it. variant()
 * builds the table of kinds once and hands out entries by ImportKind; importPaths, CadDevPer and
 * errLine take such an entry, so a kind's file suffix, key layout and error texts come from one
 * place. CadDevPer lays out the key of a line in fixed columns, and errLine puts a key in front of
 * the text of an error code. Two more functions turn error numbers into messages for the user, and
 * the last three change or read field texts character by character. Apart from that table nothing
 * is kept between calls.
 */
#include "imports/variants.h"

#include <QRegularExpression>
#include <QVarLengthArray>
#include <algorithm>

#include "platform/messagebox.h"
#include "platform/text.h"

namespace imports {

namespace {

const QString kAsegurados = QStringLiteral("Error en archivo de asegurados a cargar");
const QString kImportacion = QStringLiteral("Error en archivo de importación");
const QString kRechazados = QStringLiteral("¡Algunos registros han sido rechazados!");

// The same code can mean something else in another import: 0901 is a missing income indicator here
// and a bad series in the voucher imports. That is why each kind carries its own table.
QHash<QString, QString> feeTexts() {
    const QString faltan = QStringLiteral("Faltan campos en su archivo de transferencia");
    return {{"0201", faltan},
            {"0532", faltan},
            {"0851", QStringLiteral("El período tributario no es válido")},
            {"0878", QStringLiteral("El indicador de renta debe ser 1")},
            {"0879", QStringLiteral("El indicador de IES debe ser 1")},
            {"0901", QStringLiteral("Falta indicador de Renta")},
            {"0902", QStringLiteral("Falta Porcentaje de renta")},
            {"0903", QStringLiteral("Falta Indicador de IES")},
            {"0904", QStringLiteral("Para este periodo no existe IES")}};
}

// The texts the perception and withholding imports share, for the voucher
// `cv` ("comprobante de percepción", "comprobante de retención"), its
// agent and the earliest date it may bear.
QHash<QString, QString> voucherTexts(const QString& cv, const QString& agent,
                                     const QString& earliest) {
    // The pieces around `cv` say "El", "del" and "al", so only a masculine noun reads correctly.
    // The settlement, a feminine noun, has a table of its own for that.
    return {
        {"0867", QStringLiteral("La fecha del sistema es menor a la del ") + cv},
        {"0868", QStringLiteral("La fecha del sistema es menor a la del comprobante de pago")},
        {"0869", QStringLiteral("La fecha de emisión del comprobante de pago no es válida")},
        {"0900", QStringLiteral("No existe el tipo de documento del comprobante de pago")},
        {"0901", QStringLiteral("La serie del ") + cv + QStringLiteral(" no es válida")},
        {"0902", QStringLiteral("El número del ") + cv + QStringLiteral(" no es válido")},
        {"0903", QStringLiteral("La fecha de emisión del ") + cv + QStringLiteral(" no es válida")},
        {"0905", QStringLiteral("El importe del ") + cv + QStringLiteral(" no es válido")},
        {"0908", QStringLiteral("El importe del ") + cv + QStringLiteral(" es demasiado grande")},
        {"0914", QStringLiteral("El número de RUC del agente de ") + agent +
                     QStringLiteral(" no puede estar en blanco")},
        {"0915",
         QStringLiteral("La serie del ") + cv + QStringLiteral(" no puede estar en blanco")},
        {"0916",
         QStringLiteral("El número del ") + cv + QStringLiteral(" no puede estar en blanco")},
        {"0921", QStringLiteral("La fecha de emisión del ") + cv +
                     QStringLiteral(" no puede estar en blanco")},
        {"0922", QStringLiteral("El importe en soles del ") + cv +
                     QStringLiteral(" no puede estar en blanco")},
        {"0923", QStringLiteral("El tipo de comprobante de pago no puede estar en blanco")},
        {"0924", QStringLiteral("La serie del comprobante de pago no puede estar en blanco")},
        {"0925", QStringLiteral("El número del comprobante de pago no puede estar en blanco")},
        {"0926",
         QStringLiteral("La fecha de emisión del comprobante de pago no puede estar en blanco")},
        {"0927", QStringLiteral("El importe del comprobante de pago no puede estar en blanco")},
        {"0932",
         QStringLiteral("La fecha de emisión del doc. origen es mayor que el período declarado")},
        {"0933", QStringLiteral("El mes de la fecha de emisión del ") + cv +
                     QStringLiteral(" es mayor que el período declarado")},
        {"0938", QStringLiteral("La serie del comprobante de pago no es válida")},
        {"0939", QStringLiteral("El número del comprobante de pago no es válido")},
        {"0943", QStringLiteral("La fecha del ") + cv + QStringLiteral(" no puede ser menor al ") +
                     earliest},
        {"0944", QStringLiteral("El importe del comprobante de pago no es válido")},
        {"0945", QStringLiteral("El importe del comprobante de pago es demasiado grande")},
    };
}

// Serves both perception kinds. It starts from the shared voucher texts and adds the codes that
// only perceptions use.
QHash<QString, QString> perceptionTexts() {
    const QString cp = QStringLiteral("comprobante de percepción");
    const QString pago = QStringLiteral("comprobante de pago usado como comprobante de percepción");
    QHash<QString, QString> texts =
        voucherTexts(cp, QStringLiteral("percepción"), QStringLiteral("14/10/2002"));
    // Inserting a hash replaces the value of a code already present. None of these codes is in the
    // shared table, so nothing is overwritten now; a code added to both would take the text given
    // here.
    texts.insert({
        {"0906", QStringLiteral("El importe del ") + cp +
                     QStringLiteral(" contiene letras o caracteres no válidos")},
        {"0907", QStringLiteral("El importe del ") + cp +
                     QStringLiteral(" contiene más de un punto decimal")},
        {"0948", QStringLiteral("La fec. de emisión del comprob. de pago no puede ser mayor a la "
                                "Fec. de Emisión del comprob.de percepción.")},
        {"0951", QStringLiteral("La fecha de emisión  de la liquidación de cobranza no puede ser "
                                "anterior al 17/11/2003 ")},
        {"0952", QStringLiteral("El tipo de doc. del comprob. de pago no es válido")},
        {"0953", QStringLiteral("El tipo de doc. del comprob. de pago no es válido")},
        {"0954",
         QStringLiteral("La fecha de emisión de la DUA no puede ser anterior al 17/11/2003 ")},
        {"0955",
         QStringLiteral("No puede declarar el RUC de KORVA en percepciones de ventas internas")},
        {"0956",
         QStringLiteral("No existe este tipo de documento para percepciones de ventas internas")},
        {"0957", QStringLiteral("La fecha del ") + pago +
                     QStringLiteral(" no puede ser menor al 01/01/2005")},
        {"0958", QStringLiteral("La fecha y/o el monto del comprobante de percepción no coincide")},
        {"0959",
         QStringLiteral("La serie del ") + pago + QStringLiteral(" no puede estar en blanco")},
        {"0960", QStringLiteral("El número ") + pago + QStringLiteral(" no puede estar en blanco")},
        {"0961", QStringLiteral("La fecha de emisión del ") + pago +
                     QStringLiteral(" no puede estar en blanco")},
        {"0962", QStringLiteral("El importe en soles del ") + pago +
                     QStringLiteral(" no puede estar en blanco")},
        {"0965", QStringLiteral("La fecha de emisión para esta serie debe ser a partir del 2009.")},
        {"0970", QStringLiteral("El importe del comprobante de pago utilizado como comprobante de "
                                "percepción contiene letras o caracteres no válidos")},
    });
    return texts;
}

// 0948 must stay out of the shared table: here it speaks of the dates allowed for a series, while
// for perceptions it compares two voucher dates.
QHash<QString, QString> withholdingTexts() {
    const QString cr = QStringLiteral("comprobante de retención");
    QHash<QString, QString> texts =
        voucherTexts(cr, QStringLiteral("retención"), QStringLiteral("01/06/2002"));
    texts.insert({
        {"0906", QStringLiteral("El importe del ") + cr +
                     QStringLiteral(" contiene letras o caracteres no validos")},
        {"0907", QStringLiteral("El importe del ") + cr +
                     QStringLiteral(" contiene mas de un punto decimal")},
        {"0911", QStringLiteral("Faltan campos en su archivo de transferencia")},
        {"0946", QStringLiteral(
                     "El importe del comprobante de pago contiene letras o caracteres no validos")},
        {"0948", QStringLiteral("La fecha de emisión para esta serie debe ser a partir del 2009.")},
    });
    return texts;
}

QHash<QString, QString> settlementTexts() {
    const QString lc = QStringLiteral("la liquidación de  compra");
    return {
        {"0867", QStringLiteral("La fecha del sistema es menor a la de ") + lc},
        {"0901", QStringLiteral("La serie de la liquidación de compra no es válida.")},
        {"0902", QStringLiteral("El número de la liquidación de compra no es válido")},
        {"0903", QStringLiteral("La fecha de emisión de ") + lc + QStringLiteral(" no es válida")},
        {"0905", QStringLiteral("El importe de ") + lc + QStringLiteral(" no es válido")},
        {"0906", QStringLiteral("El importe ") + lc +
                     QStringLiteral(" contiene letras o caracteres no validos")},
        {"0907",
         QStringLiteral("El importe ") + lc + QStringLiteral(" contiene mas de un punto decimal")},
        {"0908", QStringLiteral("El importe de ") + lc + QStringLiteral(" es demasiado grande")},
        {"0914",
         QStringLiteral("El número de RUC del agente de retención no puede estar en blanco")},
        {"0915", QStringLiteral("La serie de la liquidación de compra no puede estar en blanco")},
        {"0916", QStringLiteral("El número de la liquidación de compra no puede estar en blanco")},
        {"0921", QStringLiteral("La fecha de retención de la liquidación de  compras no puede "
                                "estar en blanco")},
        {"0922", QStringLiteral("El Importe retenido de la liquidación de  compras no puede "
                                "estar en blanco")},
        {"0933", QStringLiteral("El mes de la fecha de emisión de la liquidación de compra de "
                                "retención es mayor que el período declarado")},
        {"0943",
         QStringLiteral("La fecha de la liquidación de compra no puede ser menor al 01/02/2006")},
        {"0951", QStringLiteral("La serie de la liquidación de compra no es válida. Puede ser "
                                "numérica de 4 posiciones o E001")},
    };
}

// The codes for a blank field, in order: agent's RUC, then series, number, date and amount of the
// voucher, then type, series, number, date and amount of the payment voucher. The order matters,
// because the settlement import takes the first five by position.
const QStringList kVoucherEmpty{"0914", "0915", "0916", "0921", "0922",
                                "0923", "0924", "0925", "0926", "0927"};

// The entries must stand in the order of ImportKind's values, since variant() uses the kind as an
// index and does not look at the kind stored in the entry. The values are given by position, so a
// member added in the middle of Variant shifts all that follow it, in each entry.
QList<Variant> makeVariants() {
    QList<Variant> v;
    // This kind names no key fields, so CadDevPer would return nothing but blanks for it.
    v << Variant{ImportKind::Recibos,
                 QStringLiteral(".TXT"),
                 12,
                 true,
                 kAsegurados,
                 21,
                 24,
                 {},
                 {},
                 {},
                 QStringLiteral("0201"),
                 {QStringLiteral("TMPF985RDCAB"), QStringLiteral("TMPF985RDDET")},
                 QStringLiteral("IGV013"),
                 2,
                 QStringLiteral("!Algunos registros han sido rechazados!"),
                 QString(),
                 feeTexts(),
                 12};
    v << Variant{ImportKind::Percepciones,
                 QStringLiteral("P.TXT"),
                 10,
                 false,
                 kAsegurados,
                 0,
                 25,
                 {1, 2, 3},
                 {11, 4, 8},
                 kVoucherEmpty,
                 QStringLiteral("0911"),
                 {QStringLiteral("TMPF985PERCAB"), QStringLiteral("TMPF985PERDET")},
                 QStringLiteral("IGV017"),
                 1,
                 kRechazados,
                 QStringLiteral("P"),
                 perceptionTexts(),
                 10};
    // The key skips field 2. Going by the order of the blank-field codes, that field is the
    // document type (0923), which stands between the agent's RUC (0914) and the series (0959).
    v << Variant{ImportKind::PercepcionesPI,
                 QStringLiteral("PI.TXT"),
                 6,
                 false,
                 kAsegurados,
                 0,
                 25,
                 {1, 3, 4},
                 {11, 4, 8},
                 {"0914", "0923", "0959", "0960", "0961", "0962"},
                 QStringLiteral("0911"),
                 {QStringLiteral("TMPF985PERCAB")},
                 QStringLiteral("IGV017"),
                 1,
                 kRechazados,
                 QStringLiteral("P"),
                 perceptionTexts(),
                 6};
    v << Variant{ImportKind::Retenciones,
                 QStringLiteral("R.TXT"),
                 10,
                 false,
                 kImportacion,
                 0,
                 25,
                 {1, 2, 3},
                 {11, 4, 8},
                 kVoucherEmpty,
                 QStringLiteral("0911"),
                 {QStringLiteral("TMPF985RETCAB"), QStringLiteral("TMPF985RETDET")},
                 QStringLiteral("IGV015"),
                 0,
                 kRechazados,
                 QStringLiteral("R"),
                 withholdingTexts(),
                 10};
    // The number takes 15 columns here instead of 8, so the key is wider: 11 + 4 + 15 and the two
    // blanks between them make 32.
    v << Variant{ImportKind::Liquidaciones,
                 QStringLiteral("L.TXT"),
                 5,
                 false,
                 kImportacion,
                 0,
                 32,
                 {1, 2, 3},
                 {11, 4, 15},
                 kVoucherEmpty.mid(0, 5),
                 QStringLiteral("0911"),
                 {QStringLiteral("TMPF985RETLIQ")},
                 QStringLiteral("IGV018"),
                 3,
                 kRechazados,
                 QStringLiteral("T"),
                 settlementTexts(),
                 5};
    return v;
}

}  // namespace

const Variant& variant(ImportKind kind) {
    // Built on the first call and never changed afterwards, so the reference returned stays good
    // until the program ends. The table reads this file's constants, so variant() must not be
    // called from the static initialization of another file, which may run before theirs.
    static const QList<Variant> all = makeVariants();
    return all.at(static_cast<int>(kind));
}

// The import file's name carries the kind's suffix, but the .Log and .Err do not: all kinds of
// import for one form, RUC and period share the same pair of names.
ImportPaths importPaths(const Variant& v, const QString& folder, const QString& dirRpt,
                        const QString& formulario, const QString& ruc, const QString& periodo) {
    ImportPaths p;
    p.baseName = formulario + ruc + periodo;
    // A drive's root already ends in a separator and a plain folder does not: "C:\" stays as it
    // is, "C:\datos" gets one added. Either slash counts.
    const bool ends = folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/'));
    p.importFile = folder + (ends ? QString() : QStringLiteral("\\")) + p.baseName + v.suffix;
    // `dirRpt` gets no such treatment: it must come with its closing separator, or the folder's
    // name would run into the file's.
    p.logFile = dirRpt + p.baseName + QStringLiteral(".Log");
    p.errFile = dirRpt + p.baseName + QStringLiteral(".Err");
    return p;
}

// Short fields are padded on the left and each is followed by one blank. With fields 1, 2, 3 and
// widths 11, 4, 8, the line "123|E001|45|" gives 8 blanks and "123", a blank, "E001", a blank, 6
// blanks and "45", and a closing blank: 26 characters.
QString CadDevPer(const Variant& v, const QString& line) {
    // The fields of the key as they stand in the line, each ended by "|".
    QVarLengthArray<QStringView, 16> fields;
    // The line is split only as far as the highest field the key uses: for fields 1, 3 and 4 it
    // stops after the fourth bar.
    int needed = 0;
    for (int f : v.keyFields) needed = std::max(needed, f);
    qsizetype from = 0;
    while (fields.size() < needed) {
        const qsizetype p = line.indexOf(QLatin1Char('|'), from);
        // A field with no bar after it is not taken, so "a|b|c" yields two fields.
        if (p < 0) break;
        fields.append(QStringView(line).mid(from, p - from));
        from = p + 1;
    }
    QString key;
    key.reserve(v.keyWidth);
    for (int i = 0; i < v.keyFields.size(); ++i) {
        const int f = v.keyFields.at(i) - 1;
        // The field numbers rise within each kind, so once one is missing the later ones are
        // missing too. The key then ends early and is filled with blanks below.
        if (f >= fields.size()) break;
        const QStringView part = fields.at(f);
        // A field longer than its width is kept whole, which pushes the rest of the key to the
        // right; errLine does the cutting.
        if (part.size() < v.keyWidths.at(i))
            key.resize(key.size() + v.keyWidths.at(i) - part.size(), QLatin1Char(' '));
        key += part;
        key += QLatin1Char(' ');
    }
    // Only lengthens: a key that is already wide enough keeps its closing blank or its excess.
    if (key.size() < v.keyWidth) key = key.leftJustified(v.keyWidth);
    return key;
}

// Returns the sixth field: "a|b|c|d|e|f|g" gives "f". A line with fewer than five bars gives a
// null string.
QString CadDev(const QString& line) {
    int from = 0;
    for (int i = 0; i < 5; ++i) {
        const int p = line.indexOf(QLatin1Char('|'), from);
        if (p < 0) return QString();
        from = p + 1;
    }
    // Unlike the key's fields, this one needs no closing bar: without it, the rest of the line is
    // taken.
    const int end = line.indexOf(QLatin1Char('|'), from);
    return end < 0 ? line.mid(from) : line.mid(from, end - from);
}

QString errLine(const Variant& v, const QString& key, const QString& code, bool found,
                const QString& tableText) {
    if (!found) {
        const QString trimmed = platform::trimBlanks(key);
        // A short key is aligned to the right, so "12345678" gets two blanks in front. Ten columns
        // and the fourteen blanks after them make the text begin at column 25.
        const QString ten = trimmed.size() >= 10 ? key.left(10) : trimmed.rightJustified(10);
        return ten + QString(14, QLatin1Char(' ')) +
               QStringLiteral("Otro Error : Verifique Estructura de Tablas y datos a transferir");
    }
    // The kind's own text wins; the caller's table text is used only for codes the kind does not
    // list.
    const QString text = v.ownTexts.value(code, tableText);
    // The last argument makes leftJustified cut as well as pad, so the texts line up whatever the
    // length of the key. A 26-character key cut to 25 loses just its closing blank, and the blank
    // added here takes its place.
    return key.leftJustified(v.keyWidth, QLatin1Char(' '), true) + QLatin1Char(' ') + text;
}

// Number 5 returns early because it is shown as information under its own title; the cases that
// break share the critical style and the title "Error". `description` is used only for numbers
// with no case of their own.
TransferError Errores_Transferencia(int number, const QString& description) {
    using namespace platform;
    TransferError e;
    switch (number) {
        case 5:
            e.text = QStringLiteral(
                "Seleccionar directorio donde se encuentran\n"
                "los archivos a transferir");
            e.style = vbInformation;
            e.title = QStringLiteral("Mensaje");
            return e;
        case 53:
        case 3011:
        case 3024:
            e.text = QStringLiteral(
                "En la ruta indicada, no se encuentra el archivo a transferir, verifique la ruta");
            break;
        case 3022:
            // Only the flag is set, with no text, style or title, so a caller has to look at
            // `duplicate` before it shows anything.
            e.duplicate = true;
            return e;
        case 3051:
            e.text =
                QStringLiteral("¡El archivo se encuentra abierto!\nIntente nuevamente por favor.");
            break;
        default:
            e.text = QStringLiteral("Error Tecnico: ") + QString::number(number) +
                     QLatin1Char(' ') + description;
            break;
    }
    e.style = vbCritical;
    e.title = QStringLiteral("Error");
    return e;
}

// Only number 70 names the file, which the user is asked to close. For the others the sign decides
// the spacing: 75 comes out with two blanks after the colon, -1 with one.
QString graboLogFailureText(int number, const QString& description, const QString& logPath) {
    const QString again = QStringLiteral("\nIntente nuevamente por favor.");
    if (number == 70) return description + QStringLiteral("\nCierre el Archivo ") + logPath + again;
    // Str() gives a non-negative number a leading blank.
    const QString n = (number >= 0 ? QStringLiteral(" ") : QString()) + QString::number(number);
    return QStringLiteral("Error tecnico: ") + n + QLatin1Char('\n') + description + again;
}

namespace {

// The capital letter of a character, where the code page holds it.
QChar upperInCodePage(QChar c) {
    // Plain ASCII is settled by arithmetic, without a call to Qt for the commonest characters.
    if (c.unicode() < 0x80) return c >= u'a' && c <= u'z' ? QChar(c.unicode() - (u'a' - u'A')) : c;
    const QChar u = c.toUpper();
    // "ñ" becomes "Ñ", but "µ" stays, as its capital is a Greek letter that the code page lacks. A
    // real question mark is below 0x100 and passes the first test, so '?' in the second can only
    // mean that there is no code.
    return u.unicode() < 0x100 || platform::cp1252Code(u) != '?' ? u : c;
}

}  // namespace

// Works one character for one, so the length never changes; QString::toUpper would turn "ß" into
// "SS".
QString upperCp1252(const QString& text) {
    // Most fields hold no small letter: they are returned as they are.
    qsizetype i = 0;
    while (i < text.size() && upperInCodePage(text.at(i)) == text.at(i)) ++i;
    if (i == text.size()) return text;
    QString out = text;
    // Goes on from the first character that changes; those before it are already as they should
    // be.
    for (; i < out.size(); ++i) out[i] = upperInCodePage(out.at(i));
    return out;
}

// Takes "12.", ".5", "-3e2" and " 7 "; refuses an empty text, "." and "1e". Only the space counts
// as a blank, not the tab, and only the ASCII digits count as digits.
bool isNumber(const QString& text) {
    // ^ *[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)? *$, read by hand.
    const qsizetype n = text.size();
    const QChar* c = text.constData();
    auto isDigit = [&](qsizetype i) { return i < n && c[i] >= u'0' && c[i] <= u'9'; };
    qsizetype i = 0;
    while (i < n && c[i] == u' ') ++i;
    // No blank is skipped after the sign, so "- 5" is refused.
    if (i < n && (c[i] == u'+' || c[i] == u'-')) ++i;
    qsizetype whole = 0, fraction = 0;
    while (isDigit(i)) ++i, ++whole;
    if (i < n && c[i] == u'.') {
        ++i;
        while (isDigit(i)) ++i, ++fraction;
    }
    // Needs a digit on at least one side of the point, which rules out a lone sign or point.
    if (whole == 0 && fraction == 0) return false;
    if (i < n && (c[i] == u'e' || c[i] == u'E')) {
        ++i;
        if (i < n && (c[i] == u'+' || c[i] == u'-')) ++i;
        // Once the "e" is read there is no way back: "1e+" is refused, not read as 1.
        if (!isDigit(i)) return false;
        while (isDigit(i)) ++i;
    }
    while (i < n && c[i] == u' ') ++i;
    // "$" also takes the end before a last line feed.
    return i == n || (i + 1 == n && c[i] == u'\n');
}

// No value means only that the text is not in this simple form, not that it is no number: "-5",
// "1e3" and " 5" are refused here though isNumber takes them. "123.45" is gathered as 12345 with 2
// decimals and divided by 100.
std::optional<double> plainDecimal(QStringView text) {
    // Clinger's exact case: at most 15 digits and a power of ten the double
    // holds exactly, so one division rounds as any reader does.
    qint64 digits = 0;
    int count = 0, decimals = 0;
    bool point = false;
    for (QChar c : text) {
        // A second point fails this test and is then refused as a character that is not a digit.
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        // Leading zeros count towards the 15 as well. The limit keeps `digits` below 2^53, so it
        // turns into a double without rounding.
        if (c < u'0' || c > u'9' || ++count > 15) return std::nullopt;
        digits = digits * 10 + (c.unicode() - u'0');
        if (point) ++decimals;
    }
    // A point with nothing after it is refused, while ".5" passes as 5 / 10.
    if (count == 0 || (point && decimals == 0)) return std::nullopt;
    // There are never more decimals than digits, so the index is at most 15, the last entry.
    static constexpr double kTens[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // Both operands are exact, so the division is the only rounding. Multiplying by 0.01 and the
    // like would round twice, since those factors are not exact.
    return static_cast<double>(digits) / kTens[decimals];
}

}  // namespace imports
