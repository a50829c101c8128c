// A declaration database made in code (host tables and rows, detail
// tables, the assistants' and version parameter rows, the rectification
// work table), a model on it and the store under test.
#pragma once

#include <QTemporaryDir>
#include <memory>

#include "core/funciones_generales.h"
#include "core/globals.h"
#include "declaration/load_save/persistence.h"
#include "host/host_rows.h"
#include "host/schema.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/recordset.h"
#include "shell/casillas_recti.h"
#include "tests/declaration/model_fixture.h"
#include "updater/updater.h"

namespace declaration::testing {

inline const QString kRuc = QStringLiteral("20100066603");

// Host tables and rows, detail tables and the parameter rows the store
// reads: the IGV assistants (881) and the version date (856).
inline void prepareDatabase(platform::Database& db) {
    // No waiting for the disk in tests: a killed process still leaves its
    // journal behind, only a machine crash would not.
    db.exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
    host::createHostTables(db);
    host::insertHostRows(db);
    for (const platform::TableDef& t : updater::detailTables())
        if (!db.tableExists(t.name)) db.createTable(t);
    const char* const rows[][3] = {
        {"881", "102", "102103200201202203204205206207"},
        {"881", "126", "126128210211212213214215216217"},
        {"881", "162", "162163220221222223224225226227"},
        {"856", "0985", "5.7 05/03/2021     790"},
    };
    for (const auto& r : rows)
        db.exec(QStringLiteral("INSERT OR REPLACE INTO PARAM (Numero, Argumento, Funcion, "
                               "Correl_param) VALUES (?, ?, ?, '0')"),
                {QLatin1String(r[0]), QLatin1String(r[1]), QString::fromUtf8(r[2])},
                platform::ExecMode::FailOnError);
}

// The rows of a table as "column=value" texts, for before/after checks.
inline QStringList dump(platform::Database& db, const QString& table) {
    QStringList out;
    auto rs = platform::Recordset::openSnapshot(
        db, QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2, 3, 4, 5, 6").arg(table));
    for (; !rs.eof(); rs.moveNext()) {
        QStringList row;
        for (const platform::Field& f : rs.fields()) row << f.name + u'=' + rs.text(f.name);
        out << row.join(u'|');
    }
    return out;
}

class StoreTest : public ::testing::Test {
protected:
    explicit StoreTest(const QString& periodo = QStringLiteral("201802")) {
        db = platform::Database::create(dir.filePath(QStringLiteral("halvex.mdb")));
        goBaseDatos = db.get();
        prepareDatabase(*db);
        CargarCasillasRecti();
        lookups = std::make_unique<DbLookups>(*db);
        platform::setNow(QDateTime(QDate(2021, 4, 15), QTime(10, 0)));
        open(periodo);
    }
    ~StoreTest() override {
        goBaseDatos = nullptr;
        platform::setNow(QDateTime());
    }

    // Works on another database from here on (prepared as the fixture's).
    void useDatabase(std::unique_ptr<platform::Database> other) {
        db = std::move(other);
        goBaseDatos = db.get();
        prepareDatabase(*db);
        CargarCasillasRecti();
        lookups = std::make_unique<DbLookups>(*db);
        open(gsPeriodo);
    }

    // A fresh form on a period: new declaration (giModo 1) unless `existing`.
    void open(const QString& periodo, bool existing = false) {
        resetGlobals(periodo);
        giModo = existing ? 2 : 1;
        gsVersion = QStringLiteral("5.7");
        for (auto& e : gaCasAsi301) e.clear();
        for (auto& e : gaCasAsi127) e.clear();
        model = std::make_unique<DeclarationModel>(&port, lookups.get());
        model->caption = QStringLiteral("Formulario 0985");
        installPersistenceHooks(*model);
        store = std::make_unique<DeclarationStore>(*model, *db, *lookups, &port);
        auto& c = model->controls;
        c.setText(QStringLiteral("CmbRuc"), kRuc + QStringLiteral("   EMPRESA DEMO"));
        c.setText(QStringLiteral("TxtNumRuc"), kRuc);
        c.setText(QStringLiteral("MkePeriodo"), periodo.right(2) + u'/' + periodo.left(4));
        model->FormaDePagoMXR.TipoPago = QStringLiteral("X");
    }

    // Opens the saved declaration of the period as the form's load does.
    void reopen(const QString& periodo) {
        open(periodo, true);
        store->BorroTemporal();
        BorroArrayAsis();
        BorroArrayAsis301();
        BorroArrayAsis127();
        store->Carga_Coefrta();
        store->CargarCab();
        store->CargarCasillas();
    }

    // A General-regime declaration answering the period's questions.
    void general() {
        auto& a = model->answers;
        a.optRenta.setValue(renta::General, true);
        a.optDl885.setValue(No, true);
        a.OptRectifica.setValue(No, true);
    }

    // The stored value of a box, "-" when it has no row.
    QString det(const QString& box, const QString& periodo = QString()) {
        const QVariant v = db->scalar(
            QStringLiteral("SELECT i_valor FROM DET WHERE doc_id_d=? AND periodo=? AND casilla=?"),
            {kRuc, periodo.isEmpty() ? gsPeriodo : periodo, box});
        return v.isNull() ? QStringLiteral("-") : v.toString();
    }
    int rows(const QString& table) {
        return db->scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
    }
    bool save() { return store->CmdGrabar_Click(); }

    // A stored box row of the declaration of a period (a sent copy's when
    // `correl` is given).
    void putBox(const QString& periodo, const QString& box, const QString& value,
                const QString& correl = QString()) {
        if (correl.isEmpty())
            db->exec(QStringLiteral("INSERT INTO DET (tip_doc_d, doc_id_d, periodo, formulario, "
                                    "casilla, i_valor, idcasilla, estado) VALUES (6, ?, ?, '0985', "
                                    "?, ?, '01', 0)"),
                     {kRuc, periodo, box, value}, platform::ExecMode::FailOnError);
        else
            db->exec(QStringLiteral("INSERT INTO HDET (tip_doc_d, doc_id_d, periodo, formulario, "
                                    "correl, casilla, i_valor, idcasilla, estado) VALUES (6, ?, ?, "
                                    "'0985', ?, ?, ?, '01', 0)"),
                     {kRuc, periodo, correl, box, value}, platform::ExecMode::FailOnError);
    }
    // Opens the stored rows of a period as the load reads them.
    void load(const QString& periodo, bool historico = false, const QString& correl = {}) {
        open(periodo, true);
        gbHistorico = historico;
        gsCorrel = correl;
        ASSERT_TRUE(store->CargarCasillas());
        ASSERT_FALSE(model->state.bCargando);
    }

    testsupport::ScriptedMessages messages;
    QTemporaryDir dir;
    std::unique_ptr<DbLookups> lookups;
    std::unique_ptr<platform::Database> db;
    RecordingPort port;
    std::unique_ptr<DeclarationModel> model;
    std::unique_ptr<DeclarationStore> store;
};

}  // namespace declaration::testing
