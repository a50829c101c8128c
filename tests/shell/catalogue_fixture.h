// A host installation with the detail tables, a list of tables to send
// and helpers that write saved and sent declarations, for the tests of
// the declaration catalogue.
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "core/funciones_generales.h"
#include "core/globals.h"
#include "core/status_panels.h"
#include "host/host_rows.h"
#include "host/schema.h"
#include "platform/db.h"
#include "platform/recordset.h"
#include "tests/support/scripted_messages.h"
#include "updater/updater.h"

namespace shelltest {

// Taxpayers of the host rows: two of ADMIN (kind "0"), three of CONTADOR.
inline const QString kRucAdminA = QStringLiteral("20501234568");
inline const QString kRucAdminB = QStringLiteral("20513456787");
inline const QString kRucContador = QStringLiteral("20604567891");

// The database of a host installation, made in one transaction.
struct CatalogueDatabase {
    CatalogueDatabase() : db(platform::Database::create(dir.path() + QStringLiteral("/test.mdb"))) {
        // Nothing here must survive a crash of the machine.
        db->exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
        platform::Transaction batch(*db);
        host::createHostTables(*db);
        host::insertHostRows(*db);
        // Adds only the detail tables that the host schema has not made already; a table found in
        // both keeps the host's definition and rows.
        for (const platform::TableDef& t : updater::detailTables())
            if (!db->tableExists(t.name)) db->createTable(t);
        batch.commit();
    }
    // The inserts of the fixture below all pass through here and so share the FailOnError mode.
    void exec(const QString& sql, const QVariantList& params = {}) {
        db->exec(sql, params, platform::ExecMode::FailOnError);
    }
    QVariant scalar(const QString& sql, const QVariantList& params = {}) {
        return db->scalar(sql, params);
    }
    // Must outlive db, which has its file in this directory; members are destroyed in reverse
    // order of declaration.
    QTemporaryDir dir;
    std::unique_ptr<platform::Database> db;
};

// Base of the catalogue tests. SetUp fills the list of tables to send and points the globals at
// this installation; a test then writes declarations with saved() and sent() and checks the
// outcome with count() or by comparing two snapshots.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One transaction for the five rows of envio_t, committed before the database is published
        // through goBaseDatos.
        platform::Transaction batch(*install.db);
        // CONTROL in another case, to be left out by the recovery.
        for (const QString& t :
             {QStringLiteral("CAB"), QStringLiteral("DET"), QStringLiteral("Control"),
              QStringLiteral("F985SUMINI"), QStringLiteral("F985PAGCTAEX")})
            envio(t);
        batch.commit();
        goBaseDatos = install.db.get();
        // The same form number that the helpers write into every row. ADMIN is the user who owns
        // kRucAdminA and kRucAdminB, while kRucContador belongs to another user.
        gsFormulario = QStringLiteral("0985");
        gsSysUser = QStringLiteral("ADMIN");
        core::installStatusPanels(&panels);
    }
    void TearDown() override {
        // Both globals hold pointers to members of this fixture, so they are cleared while panels
        // and install still exist.
        core::installStatusPanels(nullptr);
        goBaseDatos = nullptr;
    }

    // Pairs a table with its history copy, named by a leading H: CAB goes with HCAB, F985SUMINI
    // with HF985SUMINI.
    void envio(const QString& table) {
        install.exec(QStringLiteral("INSERT INTO envio_t (formulario, tabla_o, tabla_d) "
                                    "VALUES ('0985', ?, ?)"),
                     {table, QStringLiteral("H") + table});
    }

    // A saved declaration: header, two box rows, a supply number, an
    // excess payment and a withholding certificate.
    void saved(const QString& ruc, const QString& periodo, int estado = 0,
               const QString& rectifica = QStringLiteral("0")) {
        // Groups the six rows of one declaration. They all carry the number 111111, while the
        // header and box rows written by sent() carry 999999, so a test can tell where a row came
        // from.
        platform::Transaction batch(*install.db);
        // The values are bound in column order, with rectifica before estado, the reverse of the
        // order of the function's parameters.
        install.exec(QStringLiteral("INSERT INTO CAB (tip_doc_d, doc_id_d, periodo, formulario, "
                                    "semana, fec_pro, rectifica, estado, cNumero) "
                                    "VALUES (6, ?, ?, '0985', '0', '01/02/2024', ?, ?, '111111')"),
                     {ruc, periodo, rectifica, estado});
        // The box rows keep estado 0 whatever estado the header is given.
        for (const char* casilla : {"100", "140"})
            install.exec(QStringLiteral("INSERT INTO DET (tip_doc_d, doc_id_d, periodo, "
                                        "formulario, semana, casilla, i_valor, estado, cNumero) "
                                        "VALUES (6, ?, ?, '0985', '0', ?, '500', 0, '111111')"),
                         {ruc, periodo, QString::fromLatin1(casilla)});
        install.exec(QStringLiteral("INSERT INTO F985SUMINI (tip_doc_d, doc_id_d, periodo, "
                                    "formulario, num_sum, cnumero) "
                                    "VALUES (6, ?, ?, '0985', 'S-SAVED', '111111')"),
                     {ruc, periodo});
        install.exec(QStringLiteral("INSERT INTO F985PAGCTAEX (tip_doc_d, doc_id_d, periodo, "
                                    "formulario, cod_for, num_ord, mto_pago, cnumero) "
                                    "VALUES (6, ?, ?, '0985', '0621', '1234', '50', '111111')"),
                     {ruc, periodo});
        // F985RETCAB is not among the tables that SetUp lists in envio_t, unlike the other four
        // written here, but snapshot() does read it.
        install.exec(QStringLiteral("INSERT INTO F985RETCAB (tip_doc_d, doc_id_d, periodo, "
                                    "formulario, tip_retencion, tip_doc_ret, num_doc_ret, "
                                    "num_serie_cr, num_cr, cnumero) "
                                    "VALUES (6, ?, ?, '0985', 'R', 6, '20100066603', '0001', "
                                    "'1', '111111')"),
                     {ruc, periodo});
        batch.commit();
    }

    // One send of a declaration: the history copies of the header, of box
    // rows whose values tell the send apart and of a supply number.
    void sent(const QString& ruc, const QString& periodo, const QString& correl, int estado = 1,
              const QString& norden = QString()) {
        platform::Transaction batch(*install.db);
        // An empty norden is passed as a null QVariant, not as empty text. The control value is
        // built from correl, so a send with correl 3 has CTL3.
        install.exec(QStringLiteral("INSERT INTO HCAB (tip_doc_d, doc_id_d, periodo, formulario, "
                                    "semana, correl, fec_pro, rectifica, estado, norden, fec_env, "
                                    "control, cNumero) VALUES (6, ?, ?, '0985', '0', ?, "
                                    "'15/02/2024', '1', ?, ?, '2024-02-16 00:00:00', ?, '999999')"),
                     {ruc, periodo, correl, estado, norden.isEmpty() ? QVariant() : norden,
                      QStringLiteral("CTL") + correl});
        // The value is the digit 7 followed by correl, so send 3 stores 73 in box 100 and send 4
        // stores 74, and neither equals the 500 of a saved box.
        install.exec(QStringLiteral("INSERT INTO HDET (tip_doc_d, doc_id_d, periodo, formulario, "
                                    "semana, correl, casilla, i_valor, estado, cNumero) "
                                    "VALUES (6, ?, ?, '0985', '0', ?, '100', ?, 1, '999999')"),
                     {ruc, periodo, correl, QStringLiteral("7") + correl});
        // The supply number follows the send too, S-3 for correl 3, against S-SAVED in a saved
        // declaration.
        install.exec(QStringLiteral("INSERT INTO HF985SUMINI (tip_doc_d, doc_id_d, periodo, "
                                    "formulario, correl, num_sum) "
                                    "VALUES (6, ?, ?, '0985', ?, ?)"),
                     {ruc, periodo, correl, QStringLiteral("S-") + correl});
        batch.commit();
    }

    int count(const QString& table, const QString& ruc, const QString& periodo,
              const QString& correl = QString()) {
        // A table name cannot be a bound parameter in SQL, so it is put into the text, while the
        // values stay bound.
        QString sql =
            QStringLiteral("SELECT count(*) FROM %1 WHERE doc_id_d=? AND periodo=?").arg(table);
        QVariantList params = {ruc, periodo};
        // Without correl the rows of all sends are counted together. saved() fills no correl, so
        // leave it empty when counting its rows.
        if (!correl.isEmpty()) {
            sql += QStringLiteral(" AND correl=?");
            params << correl;
        }
        return install.scalar(sql, params).toInt();
    }

    // Every row of the listed tables, as text, to compare before and after.
    QStringList snapshot() {
        // Gives one text per row, the table name, a colon and the values joined by bars, table
        // after table in a fixed order. Comparing two snapshots therefore checks the order of rows
        // as well as their content.
        QStringList rows;
        for (const QString& t :
             {QStringLiteral("CAB"), QStringLiteral("DET"), QStringLiteral("F985SUMINI"),
              QStringLiteral("F985PAGCTAEX"), QStringLiteral("F985RETCAB"), QStringLiteral("HCAB"),
              QStringLiteral("HDET"), QStringLiteral("HF985SUMINI")}) {
            platform::Recordset rs = platform::Recordset::openTable(*install.db, t);
            // An empty table is at its end at once and adds no line.
            for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
                QStringList values;
                // Null and empty text both turn into an empty piece, so a change from one to the
                // other does not show in a snapshot.
                for (const platform::Field& f : rs.fields()) values << f.value.toString();
                rows << t + QLatin1Char(':') + values.join(QLatin1Char('|'));
            }
        }
        return rows;
    }

    // Declared first and so destroyed last, after the messages and panels.
    CatalogueDatabase install;
    testsupport::ScriptedMessages boxes;
    core::MemoryStatusPanels panels;
};

}  // namespace shelltest
