// The host's service tables: users, taxpayers, message texts and the spool.
#include <cmath>

#include "core/funciones_generales.h"
#include "core/globals.h"
#include "core/runtime_error.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/recordset.h"
#include "platform/text.h"

using platform::Recordset;

QString TipoUsuario() {
    // Usuario is a text column compared without regard to case, as the
    // host's engine matched user names.
    Recordset rs = Recordset::openSnapshot(
        core::baseDatos(), QStringLiteral("SELECT * FROM CLAVES WHERE Usuario = ?"), {gsSysUser});
    if (rs.isEmpty()) return QStringLiteral("1");
    return rs.value(QStringLiteral("Tipo")).toString();
}

SqlQuery ConsultaContribuyentes(const QString& formulario) {
    // Only another program of the maker filters by Tipo_Ingreso; this
    // system never passes that program's form code.
    Q_UNUSED(formulario);
    SqlQuery q;
    Recordset doc = Recordset::openSnapshot(
        core::baseDatos(),
        QStringLiteral("SELECT * FROM PARAM WHERE Numero ='044' AND Argumento='6' "));
    // Without the row, a built-in one: length 11, "at most" that length.
    QString funcion = QString(45, QLatin1Char(' ')) + QStringLiteral("11");
    funcion = funcion.leftJustified(129, QLatin1Char(' ')) + QLatin1Char('0');
    if (!doc.isEmpty()) funcion = doc.value(QStringLiteral("Funcion")).toString();
    const double length = platform::vb::Val(funcion.mid(45, 2));
    const double lengthKind = platform::vb::Val(funcion.mid(129, 1));

    q.sql = QStringLiteral(" SELECT * FROM CONT  WHERE Tip_doc_d=6 ");
    if (length == 11 && lengthKind == 1) q.sql += QStringLiteral(" AND len(trim(Doc_id_d))=11 ");
    if (TipoUsuario() != QLatin1String("0")) {
        q.sql += QStringLiteral(" AND Usuario = ? Order by Tip_doc_d, doc_id_d ");
        q.params << gsSysUser;
    } else {
        q.sql += QStringLiteral(" ORDER BY Tip_doc_d, doc_id_d ");
    }
    return q;
}

QStringList taxpayerItems() {
    const SqlQuery q = ConsultaContribuyentes(gsFormulario);
    gsSql = q.sql;
    Recordset rs = Recordset::openSnapshot(core::baseDatos(), q.sql, q.params);
    QStringList items;
    for (; !rs.eof(); rs.moveNext()) {
        const QString number = rs.value(1).toString();  // the second column
        const QString name = rs.value(3).toString();    // the fourth column
        if (platform::trimBlanks(number).size() == 8) {
            items << number.left(8) + QString(5, QLatin1Char(' ')) + name;
        } else {
            items << number.left(11) + QString(2, QLatin1Char(' ')) + name;
        }
    }
    return items;
}

QString DescripcionError(int codigo) {
    const QString key = platform::vb::Format(codigo, QStringLiteral("0000"));
    const QVariant v = core::baseDatos().scalar(
        QStringLiteral("SELECT DescError FROM ERROR WHERE CodError = ?"), {key});
    return v.isNull() ? QString() : v.toString();
}

namespace {

// A maximum read from the spool as a whole number: 0 for Null; a text
// that is not a number is a type mismatch, as it was.
qlonglong spoolNumber(const QVariant& v) {
    if (v.isNull()) return 0;
    const auto x = platform::vb::CDbl(v.toString());
    if (!x) throw core::RunTimeError(core::kErrTypeMismatch);
    return static_cast<qlonglong>(std::llround(*x));
}

QString registerOnce(platform::Database& db, const QString& usuario, const QString& codRep,
                     int tipDoc, const QString& docId) {
    const qlonglong s = spoolNumber(db.scalar(
        QStringLiteral("SELECT max(Secuencia) AS SecTipo FROM SPOOL WHERE CodRep = ?"), {codRep}));
    // The text maximum of the first eight characters, over the whole spool.
    const qlonglong a = spoolNumber(
        db.scalar(QStringLiteral("SELECT max(substr(Archivo,1,8)) AS SecRep FROM SPOOL")));
    const QString archivo =
        platform::vb::Format(static_cast<double>(a + 1), QStringLiteral("00000000")) +
        QStringLiteral(".PRN");
    db.exec(QStringLiteral("INSERT INTO SPOOL (CodRep, Secuencia, Archivo, Fecha, Usuario, "
                           "tip_doc_d, Doc_id_d) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {codRep, platform::vb::Format(static_cast<double>(s + 1), QStringLiteral("000000")),
             archivo, platform::now().toString(QLatin1String(platform::kStoredDateFormat)), usuario,
             tipDoc, docId},
            platform::ExecMode::FailOnError);
    return archivo;
}

}  // namespace

QString RegistraSpool(platform::Database& db, const QString& usuario, const QString& codRep,
                      int tipDoc, const QString& docId) {
    // Reading the two maxima and adding the row is one write transaction
    // (BEGIN IMMEDIATE), so two programs that register at the same moment
    // take turns instead of drawing the same file name; Archivo is the
    // spool's key besides.
    if (db.inTransaction()) return registerOnce(db, usuario, codRep, tipDoc, docId);
    platform::Transaction tx(db);
    const QString archivo = registerOnce(db, usuario, codRep, tipDoc, docId);
    tx.commit();
    return archivo;
}

QString RegistraSpool(const QString& codRep, int tipDoc, const QString& docId) {
    return RegistraSpool(core::baseDatos(), gsSysUser, codRep, tipDoc, docId);
}

bool withdrawSpoolRow(platform::Database& db, const QString& archivo) {
    // Byte for byte: the column compares without regard to case, and a
    // listing printed at once has a name of the same digits in lower case.
    return db
        .exec(QStringLiteral("DELETE FROM SPOOL WHERE Archivo = ? COLLATE BINARY"), {archivo},
              platform::ExecMode::Skip)
        .ok;
}
