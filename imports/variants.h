// The five imports of detail lists and what sets them apart: the file
// name, the shape rule, the record key, the reject-file layout, the
// working tables, the listing and the totals recomputed afterwards. One
// table holds every difference, so the run itself is written once.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace imports {

enum class ImportKind {
    Recibos,         // fee receipts (frmTransferencia, Transferencia)
    Percepciones,    // perception vouchers, P file (frmTranPercep, TransPerRet)
    PercepcionesPI,  // payment vouchers used as perception vouchers (TransPerRetPI)
    Retenciones,     // withholding vouchers (frmTranPer, TransPerRet)
    Liquidaciones,   // purchase settlements (frmImpTercera, TransPerRet)
};

struct Variant {
    ImportKind kind;
    QString suffix;          // after the base name: ".TXT", "P.TXT", ...
    int separators;          // "|" a line
    bool atLeast;            // the count is a minimum (fee receipts) or exact
    QString separatorTitle;  // title of the "Cada línea ..." message
    int prefixLength;        // internal prefix cut off the .Log line (fee receipts 21)
    int keyWidth;            // W: the key column of a found .Err line
    QList<int> keyFields;    // the fields of the key (1-based), each right-aligned
    QList<int> keyWidths;    // their widths
    QStringList emptyCodes;  // the code of an empty field, by field number - 1
    QString runOutCode;      // a line that ends before its last field
    QStringList tables;      // working tables, in opening order
    QString reportCode;      // of the error listing
    int tipoErrores;         // gyTipoErrores of the listing
    QString questionFirstLine;
    QString sumaTotal;                 // the SumaTotal kind run after Aceptar ("" none)
    QHash<QString, QString> ownTexts;  // code -> text replacing the message table's
    int fields;                        // fields a line holds
};

const Variant& variant(ImportKind kind);

// The import file, the reject pair and the base name of one run. The
// folder gets a "\" unless it ends with one; the reject files are the
// report folder directly followed by the base name.
struct ImportPaths {
    QString baseName;  // gsFormulario & gsRuc & gsPeriodo
    QString importFile;
    QString logFile;
    QString errFile;
};
ImportPaths importPaths(const Variant& v, const QString& folder, const QString& dirRpt,
                        const QString& formulario, const QString& ruc, const QString& periodo);

// The record key of a line as read: the key fields right-aligned in their
// widths, each followed by a blank, the whole filled to the key width
// (CadDevPer), or, for fee receipts, the first field, a blank and the
// sixth (CadDev).
QString CadDevPer(const Variant& v, const QString& line);
QString CadDev(const QString& line);

// The .Err line of a reject: found in the message table, the key cut or
// filled to W, a blank and the text (the variant's own text winning);
// not found, the 10-character key, 14 blanks and the fixed text.
QString errLine(const Variant& v, const QString& key, const QString& code, bool found,
                const QString& tableText);

// The message of Errores_Transferencia for an error number, or a
// duplicate key (3022), which shows nothing and gives "0228".
struct TransferError {
    bool duplicate = false;
    QString text;
    int style = 0;
    QString title;
};
TransferError Errores_Transferencia(int number, const QString& description);
// The message of a reject file that cannot be written (GraboLog).
QString graboLogFailureText(int number, const QString& description, const QString& logPath);

// Upper case, character by character, kept only where Windows-1252 holds
// the upper-case letter ("ß" stays).
QString upperCp1252(const QString& text);
// A number as the checks take it: blanks around, an optional sign,
// digits with one optional decimal point, an optional exponent.
bool isNumber(const QString& text);
// The value of a plain decimal text (digits, and one point followed by
// digits; 15 digits at most), read exactly as the text readers read it;
// nullopt for any other text.
std::optional<double> plainDecimal(QStringView text);

}  // namespace imports
