// A host database with the fee-receipt tables and the parameter rows the
// dialogs read, the open declaration's model with its detail lists, a
// scripted message facade, and small helpers to write and read rows.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "core/globals.h"
#include "declaration/boxes/declaration_model.h"
#include "declaration/details/detail_lists.h"
#include "host/host_rows.h"
#include "host/schema.h"
#include "platform/db.h"
#include "platform/recordset.h"
#include "platform/utilitario.h"
#include "receipts/receipt_dialog.h"
#include "receipts/worker_dialog.h"
#include "tests/support/scripted_messages.h"

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to sit in the namespace of
// QString, which is Qt's own when Qt is built with one. A failed comparison then prints the text
// itself.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace receipts::testing {

// The real support object, with the RUC status answer replaceable.
class FakeUtilitario : public platform::Utilitario {
public:
    int estado = -1;  // -1: the real answer
    int EstadoRuc(const QString& ruc) const override {
        // Zero counts as a replacement too, and the replacement answers for whichever RUC is
        // asked. It holds until the test sets estado back to -1.
        return estado >= 0 ? estado : platform::Utilitario::EstadoRuc(ruc);
    }
};

inline const QString kDeclarant = QStringLiteral("20100066603");
// The first ten digits, weighted 5,4,3,2,7,6,5,4,3,2, sum to 5 + 2 = 7, and 11 - 7 = 4 is the
// check digit. The ending 4 therefore passes and the 0 of kBadRuc fails.
inline const QString kIssuer = QStringLiteral("10000000014");  // valid check digit
inline const QString kBadRuc = QStringLiteral("10000000010");  // wrong check digit

class ReceiptsTest : public ::testing::Test {
protected:
    // The dialogs take their context from globals, so each test sets them afresh here. A derived
    // fixture may pass another period or assign gsPeriodo in its own constructor.
    explicit ReceiptsTest(const QString& periodo = QStringLiteral("200303")) {
        db = platform::Database::create(dir.filePath(QStringLiteral("halvex.db")));
        {
            platform::Transaction t(*db);
            host::createHostTables(*db);
            host::insertHostRows(*db);
            param("882", "N", "Nota de crédito");
            param("882", "R", "Recibos");
            param("804", "050802019980901", "0 0.02 IESCTT IES-RETENC. A INDEP.");
            t.commit();
        }
        // The globals hold plain pointers to members of this fixture, which stays their owner; the
        // destructor has to clear them.
        goBaseDatos = db.get();
        platform::setUtilitario(&util);
        gsRuc = kDeclarant;
        gsPeriodo = periodo;
        gsFormulario = QStringLiteral("0985");
        gsCorrel.clear();
        gbHistorico = false;
        gsTopeRecibo = QStringLiteral("1500");
        gsDietaFactor = QStringLiteral("1");
        gsDietaTasa = QStringLiteral("0.1");
        gbDatosModificados = false;
        model.caption = QStringLiteral("Formulario 0985");
        lists = declaration::details::installDetailListHooks(model, *db);
    }
    ~ReceiptsTest() override {
        // The hooks go first, while the lists and the database they were installed with still
        // exist.
        model.hooks = declaration::FormHooks{};
        lists.reset();
        platform::setUtilitario(nullptr);
        goBaseDatos = nullptr;
        // Reset here as well, so that a test of another fixture does not start in history mode.
        gbHistorico = false;
    }

    void param(const char* numero, const char* argumento, const char* funcion) {
        exec(QStringLiteral("INSERT INTO PARAM (Numero, Argumento, Funcion) VALUES (?,?,?)"),
             {QString::fromUtf8(numero), QString::fromUtf8(argumento), QString::fromUtf8(funcion)});
    }
    void exec(const QString& sql, const QVariantList& params = {}) {
        db->exec(sql, params, platform::ExecMode::FailOnError);
    }
    // The table and the condition are pasted into the statement as SQL text; values belong in
    // params.
    int rows(const QString& table, const QString& where = QStringLiteral("1=1"),
             const QVariantList& params = {}) {
        return db
            ->scalar(
                QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE ") + where,
                params)
            .toInt();
    }
    // Every row of a query, its columns as texts joined by "|" ("<null>"
    // for Null).
    QStringList rowTexts(const QString& sql, const QVariantList& params = {}) {
        // Rows keep the order of the query, so a test comparing several needs an ORDER BY.
        QStringList out;
        platform::Recordset rs = platform::Recordset::openSnapshot(*db, sql, params);
        for (; !rs.eof(); rs.moveNext()) {
            QStringList cells;
            // Null is tested on the raw value, which keeps it apart from an empty text: A, Null
            // and "" give "A|<null>|".
            for (const platform::Field& f : rs.fields())
                cells << (f.value.isNull() ? QStringLiteral("<null>") : rs.text(f.name));
            out << cells.join('|');
        }
        return out;
    }

    void worker(const QString& doc, const QString& kind, int tipDoc = 6,
                const QVariant& domicilio = QVariant()) {
        // The values go in by position, so a change to the table's columns must be matched here.
        // An omitted domicilio is stored as Null.
        exec(QStringLiteral(
                 "INSERT INTO TMPF985RDCAB VALUES (?,?,?,'PEREZ','DIAZ','JUAN',NULL,1,?)"),
             {doc, kind, tipDoc, domicilio});
    }
    // A working receipt: kind "R", "N" or "D" (board fees take the series XXX).
    void receipt(const QString& doc, const QString& kind, const QString& numero, double amount,
                 int tipDoc = 6, const QString& date = QStringLiteral("2003-03-05"),
                 const QString& table = QStringLiteral("TMPF985RDDET")) {
        const QString serie =
            kind == QLatin1String("D") ? QStringLiteral("XXX") : QStringLiteral("0001");
        // Thirteen values in column order, shared by the working, saved and history tables. The
        // tenth is a tenth of the amount: 100 gives 10, and a credit note of -50 gives -5.
        const QVariantList values{
            kind, tipDoc,      doc, serie, numero, date + QStringLiteral(" 00:00:00"), amount, "1",
            10.0, amount / 10, "0", 0.0,   0.0};
        if (table == QLatin1String("TMPF985RDDET")) {
            exec(QStringLiteral("INSERT INTO TMPF985RDDET VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,NULL)"),
                 values);
        } else {
            // A name starting with H takes gsCorrel as a fifth key value, making 18 bound values
            // instead of 17. The keys are read from the globals at the time of the call, so a test
            // sets gsCorrel first.
            const bool history = table.startsWith('H');
            QVariantList p{6, gsRuc, gsPeriodo, gsFormulario};
            if (history) p << gsCorrel;
            exec(QStringLiteral("INSERT INTO ") + table +
                     (history ? QStringLiteral(" VALUES (?,?,?,?,?,")
                              : QStringLiteral(" VALUES (?,?,?,?,")) +
                     QStringLiteral("?,?,?,?,?,?,?,?,?,?,?,?,?,NULL,'000000')"),
                 p + values);
        }
    }

    // The worker dialog loaded for a new worker or the selected one.
    std::unique_ptr<WorkerDialog> openWorker(const QString& kind, const QString& modo,
                                             const QString& tipoDoc = QStringLiteral("6"),
                                             QVariantMap selected = {}) {
        // Set before the dialog is built and loaded. Loading may change them: an issuer opened
        // with type "1" ends with gsTipoDocTrab at "6".
        gsTipoRecibo = kind;
        gsModoTrabajador = modo;
        gsTipoDocTrab = tipoDoc;
        auto w = std::make_unique<WorkerDialog>(model, *db, std::move(selected));
        // Connected before Form_Load, so focus moves made while loading are recorded too; tests
        // clear the list before the action they check.
        w->ports.focus = [this](const QString& c) { focused << c; };
        w->ports.close = [this] { ++closes; };
        w->Form_Load();
        return w;
    }
    // Repeats the names worker() inserts but writes nothing; a test that needs the stored row
    // calls worker() as well.
    static QVariantMap selectedRow(const QString& doc, const QVariant& domicilio = QVariant()) {
        return {{"num_doc_ret", doc},
                {"des_pat", "PEREZ"},
                {"des_mat", "DIAZ"},
                {"des_no1", "JUAN"},
                {"domicilio", domicilio}};
    }
    // A receipt dialog over a loaded worker dialog.
    std::unique_ptr<ReceiptDialog> openReceipt(WorkerDialog& w, const QString& modo) {
        gsModoRecibo = modo;
        auto r = std::make_unique<ReceiptDialog>(w);
        r->ports.focus = [this](const QString& c) { focused << c; };
        r->ports.close = [this] { ++closes; };
        r->Form_Load();
        // Activation follows loading, as when a form is first shown.
        r->Form_Activate();
        return r;
    }

    // Declared before db and so destroyed after it: the database object is gone before its folder
    // is removed.
    QTemporaryDir dir;
    std::unique_ptr<platform::Database> db;
    FakeUtilitario util;
    testsupport::ScriptedMessages messages;
    declaration::DeclarationModel model;
    std::shared_ptr<declaration::details::DetailLists> lists;
    QStringList focused;
    // Counted over all dialogs of a test, so a second dialog that stays open leaves the earlier
    // count unchanged.
    int closes = 0;
};

}  // namespace receipts::testing
