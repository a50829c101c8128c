// The query of saved workers: its statement with every value bound, the
// period entry, the loading, and the three outputs with a fake listing.
#include "receipts/worker_query.h"

#include <QDir>
#include <QFile>

#include "reports/dispatcher.h"
#include "reports/report_state.h"
#include "tests/declaration/details/statement_faults.h"
#include "tests/receipts/receipts_fixture.h"

namespace receipts::testing {
namespace {

using platform::vbCritical;
using platform::vbInformation;

class WorkerQueryTest : public ReceiptsTest {
protected:
    WorkerQueryTest() {
        gsSysUser = host::defaultSysUser();
        gsDirRpt = dir.filePath(QStringLiteral("RPT"));
        QDir().mkpath(gsDirRpt);
        gsPeriodo = QStringLiteral("200601");
        // The listing writes one line into the report file, or fails.
        reports::registerReport(4, [this](const QString&) {
            ++listings;
            if (listingFails) throw platform::DbError(61, QStringLiteral("Disco lleno"));
            QFile f(gsArchivoRep);
            if (f.open(QIODevice::WriteOnly)) f.write("IGV012\n");
        });
        saved("10000000014", "R", 6, "GARCIA", "MENDEZ", "ANA", 1, 300);
        saved("10000000022", "R", 6, "GARCES", QVariant(), QVariant(), 0, 100);
        saved("44556677", "D", 1, "O'NEIL", "RIOS", "LUIS", 1, 200);
        saved("44556688", "D", 1, "GAR CIA", "RIOS", "EVA", 1, 50);
        saved("44556699", "D", 1, QVariant(), "RIOS", "EVA", 1, 60);
        exec("INSERT INTO CAB (tip_doc_d, doc_id_d, periodo, formulario) VALUES (6,?,?,'0985')",
             {declarant, "200601"});
    }
    ~WorkerQueryTest() override { goRsReporte.reset(); }

    void saved(const QString& doc, const QString& kind, int type, const QVariant& pat,
               const QVariant& mat, const QVariant& nom, int estado, double renta) {
        exec(
            "INSERT INTO F985RDCAB VALUES (6,?,'200601','0985',?,?,?,?,?,?,NULL,0,?,NULL,2,?,?,0,"
            "'000000')",
            {declarant, kind, type, doc, pat, mat, nom, estado, renta, renta / 10});
    }
    std::unique_ptr<WorkerQuery> load() {
        auto q = std::make_unique<WorkerQuery>(*db);
        q->ports.focus = [this](const QString& c) { focused << c; };
        q->muestraReporte = [this](const QString& name, const QString& tipo) {
            shown << name + QLatin1Char(' ') + tipo;
        };
        q->Form_Load();
        return q;
    }
    // The declarant chosen and a period with a saved declaration entered.
    std::unique_ptr<WorkerQuery> chosen() {
        auto q = load();
        const int at = q->CmbRuc.items.indexOf(
            *std::find_if(q->CmbRuc.items.begin(), q->CmbRuc.items.end(),
                          [this](const QString& s) { return s.startsWith(declarant); }));
        q->CmbRuc_Click(at);
        q->MkePeriodo_Change("01/2006");
        return q;
    }
    static QStringList numbers(const WorkerQuery& q) {
        QStringList out;
        for (const QStringList& row : q.gridRows()) out << row.at(2);
        return out;
    }
    QStringList reportFiles() { return QDir(gsDirRpt).entryList(QDir::Files); }

    const QString declarant = host::demoTaxpayers().first().ruc;
    int listings = 0;
    bool listingFails = false;
    QStringList shown;
};

TEST_F(WorkerQueryTest, LoadingShowsNoRowsAndEachOutputSaysSo) {
    auto q = load();
    EXPECT_EQ(gsRuc, "");
    EXPECT_TRUE(q->gridRows().empty());
    EXPECT_EQ(q->controls.get("Label5").caption, "0 Registros");
    EXPECT_EQ(q->cmbRep.items.first(), QString(75, ' '));
    EXPECT_EQ(gaTipoDoc[1].trimmed(), "DNI");
    q->cmdPreliminar_Click();
    q->cmdImprimir_Click();
    q->cmdSpool_Click();
    ASSERT_EQ(messages.count(), 3);
    EXPECT_EQ(messages.shown().at(0).prompt, "No existen registros para visualizar");
    EXPECT_EQ(messages.shown().at(1).prompt, "No existen registros para imprimir");
    EXPECT_EQ(messages.shown().at(2).prompt, "No hay registros para imprimir");
    EXPECT_EQ(messages.last().title, "Independientes ");
    EXPECT_EQ(listings, 0);
}

// A flagged document type whose code is off the table is passed over: the
// window still lists the taxpayers.
TEST_F(WorkerQueryTest, AnOutOfRangeTypeCodeDoesNotStopTheLoading) {
    param("044", "77", QString(74, ' ').append("1").toUtf8().constData());
    auto q = load();
    EXPECT_EQ(messages.count(), 0);
    EXPECT_FALSE(q->CmbRuc.items.isEmpty());
}

// A loading that cannot read is given up whole: told once with the
// window's own message, nothing of it kept (the window is then not shown).
TEST_F(WorkerQueryTest, ALoadingThatCannotReadIsToldOnceAndKeepsNothing) {
    gaTipoDoc[1] = "antes";
    gsOrdenadoPor = "antes";
    testsupport::faultEachStatement(
        *db,
        [&] {
            messages.clear();
            WorkerQuery q(*db);
            const bool loaded = q.act([&] { q.Form_Load(); });
            EXPECT_EQ(q.CmbRuc.items.isEmpty(), !loaded);
            return loaded;
        },
        [&](int k, bool loaded, const QString& failed) {
            SCOPED_TRACE("statement " + std::to_string(k) + ": " + failed.toStdString());
            EXPECT_EQ(loaded, k == 0);
            if (k == 0) {
                EXPECT_EQ(messages.count(), 0);
                EXPECT_EQ(gaTipoDoc[1].trimmed(), "DNI");
                return;
            }
            ASSERT_EQ(messages.count(), 1);
            EXPECT_TRUE(messages.last().prompt.startsWith("Error tecnico:  "));
            EXPECT_EQ(messages.last().title, "Error");
            EXPECT_EQ(messages.last().icon(), vbCritical);
            EXPECT_EQ(gaTipoDoc[1], "antes");
            EXPECT_EQ(gsOrdenadoPor, "antes");
        });
}

// A filter or period whose query fails is given up: told once, the typed
// text, the rows and what the listing would take stay as they were.
TEST_F(WorkerQueryTest, AQueryThatFailsPutsTheWindowBack) {
    auto q = load();
    const int at = q->CmbRuc.items.indexOf(
        *std::find_if(q->CmbRuc.items.begin(), q->CmbRuc.items.end(),
                      [this](const QString& s) { return s.startsWith(declarant); }));
    q->CmbRuc_Click(at);
    testsupport::faultEachStatement(
        *db,
        [&] {
            messages.clear();
            return q->act([&] { q->MkePeriodo_Change("01/2006"); });
        },
        [&](int k, bool done, const QString& failed) {
            SCOPED_TRACE("period, statement " + std::to_string(k) + ": " + failed.toStdString());
            EXPECT_EQ(done, k == 0);
            EXPECT_EQ(messages.count(), k == 0 ? 0 : 1);
            EXPECT_EQ(q->MkePeriodo, k == 0 ? "01/2006" : "__/____");
            EXPECT_EQ(gsPeriodo, k == 0 ? "200601" : "");
            EXPECT_EQ(q->gridRows().size(), k == 0 ? 4u : 0u);
        });
    testsupport::faultEachStatement(
        *db,
        [&] {
            messages.clear();
            return q->act([&] { q->setText("txtPaterno", "GAR"); });
        },
        [&](int k, bool done, const QString& failed) {
            SCOPED_TRACE("filter, statement " + std::to_string(k) + ": " + failed.toStdString());
            EXPECT_EQ(done, k == 0);
            EXPECT_EQ(q->controls.text("txtPaterno"), k == 0 ? "GAR" : "");
            EXPECT_EQ(gsFiltroPaterno, k == 0 ? "GAR" : "");
            EXPECT_EQ(numbers(*q).size(), k == 0 ? 3 : 4);
            EXPECT_EQ(q->controls.get("Label5").caption, k == 0 ? "3 Registros" : "4 Registros");
        });
}

TEST_F(WorkerQueryTest, PeriodEntryChecksThePeriodAndTheTaxpayer) {
    auto q = load();
    q->MkePeriodo_Change("12/2005");
    EXPECT_EQ(messages.last().prompt, "¡Debe seleccionar un Contribuyente!");
    EXPECT_EQ(focused.last(), "CmbRuc");
    for (const char* p : {"13/2005", "00/2005", "00/0000"}) {
        SCOPED_TRACE(p);
        messages.clear();
        q->MkePeriodo_Change(p);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().prompt, "¡El período tributario no es Válido!");
        EXPECT_EQ(messages.last().icon(), vbCritical);
        EXPECT_EQ(focused.last(), "MkePeriodo");
    }

    auto c = chosen();
    EXPECT_EQ(gsPeriodo, "200601");
    EXPECT_EQ(c->gridRows().size(), 4u);
    // A period without a saved declaration changes nothing, silently.
    messages.clear();
    c->MkePeriodo_Change("02/2006");
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(gsPeriodo, "200601");
    EXPECT_EQ(c->gridRows().size(), 4u);
    // An incomplete period empties the grid.
    c->MkePeriodo_Change("02/200_");
    EXPECT_EQ(gsPeriodo, "XXXXXX");
    EXPECT_EQ(c->controls.get("Label5").caption, "0 Registros");
}

// Every filter is a bound value: the rows are those of the filters as
// typed (a trailing blank kept, the number trimmed, the null alternatives
// of an empty box), and a pasted apostrophe or a wildcard is plain text.
TEST_F(WorkerQueryTest, FiltersKeepTheRowsThatBeginWithTheTypedText) {
    auto q = chosen();
    EXPECT_EQ(numbers(*q), (QStringList{"44556688", "10000000022", "10000000014", "44556677"}));
    struct Case {
        const char* box;
        const char* text;
        QStringList rows;
    };
    const QList<Case> cases = {
        {"txtPaterno", "GAR", {"44556688", "10000000022", "10000000014"}},
        {"txtPaterno", "gar ", {"44556688"}},
        {"txtPaterno", "O'N", {"44556677"}},
        {"txtPaterno", "%", {}},
        {"txtPaterno", "_ARCIA", {}},
        {"txtNombre1", "A", {"10000000014"}},  // a null first name only with an empty box
        {"txtMaterno", "R", {"44556688", "44556677"}},
        {"txtNroRuc", " 4455 ", {"44556688", "44556677"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.text);
        q->setText(c.box, c.text);
        EXPECT_EQ(numbers(*q), c.rows);
        q->setText(c.box, "");
    }
    EXPECT_EQ(gsFiltroRuc, "");
    q->setText("txtNroRuc", " 4455 ");
    EXPECT_EQ(gsFiltroRuc, "4455");
    EXPECT_FALSE(q->lastSql().contains("4455"));
    q->setText("txtNroRuc", "");

    // The RUC type shows the state frame; "RUC Inválidos" keeps state 0.
    const int ruc =
        q->cmbRep.items.indexOf(*std::find_if(q->cmbRep.items.begin(), q->cmbRep.items.end(),
                                              [](const QString& s) { return s.startsWith("06"); }));
    q->cmbRep_Click(ruc);
    EXPECT_TRUE(q->controls.get("Frame6").visible);
    q->Option3_Click(2);
    EXPECT_EQ(gyOrden, 9);
    EXPECT_EQ(numbers(*q), QStringList{"10000000022"});
    q->cmbRep_Click(0);  // the blank type drops the type and the state
    EXPECT_FALSE(q->controls.get("Frame6").visible);
    EXPECT_EQ(q->gridRows().size(), 4u);

    q->Option1_Click(2);
    EXPECT_EQ(gsOrdenadoPor, "RENTA DE 4TA");
    EXPECT_EQ(numbers(*q), (QStringList{"44556688", "10000000022", "44556677", "10000000014"}));
    EXPECT_EQ(q->gridRows().front().at(9), "50.00");
    EXPECT_EQ(q->gridRows().front().at(3), "DIETAS");
    EXPECT_EQ(q->gridRows().front().at(14).trimmed(), "DNI");
}

TEST_F(WorkerQueryTest, FilterKeysAreFilteredAndMoveOn) {
    auto q = chosen();
    int key = '\'';
    q->KeyPress("txtPaterno", key);
    EXPECT_EQ(key, 0);
    key = 'a';
    q->KeyPress("txtPaterno", key);
    EXPECT_EQ(key, 'A');
    q->setText("txtNroRuc", "1234567890");
    key = '1';
    q->KeyPress("txtNroRuc", key);
    EXPECT_EQ(key, '1');
    EXPECT_EQ(focused.last(), "txtPaterno");
    key = 13;
    q->KeyPress("txtMaterno", key);
    EXPECT_EQ(focused.last(), "txtNombre1");
    EXPECT_TRUE(WorkerQuery::CmbRuc_KeyDown('A'));
    EXPECT_FALSE(WorkerQuery::CmbRuc_KeyDown(112));
}

// A preview and a spool each register the report and leave its file; a
// print leaves neither; the current row comes back after each.
TEST_F(WorkerQueryTest, OutputsHandTheRowsToTheListing) {
    auto q = chosen();
    q->setCurrentRow(2);
    q->cmdPreliminar_Click();
    EXPECT_EQ(rows("SPOOL", "CodRep='IGV012'"), 1);
    ASSERT_EQ(reportFiles().size(), 1);
    EXPECT_TRUE(QRegularExpression("^\\d{8}\\.PRN$").match(reportFiles().first()).hasMatch());
    EXPECT_EQ(shown.last(), reportFiles().first() + " Vprevia");
    EXPECT_EQ(q->currentRow(), 2);
    EXPECT_EQ(goRsReporte->absolutePosition(), 2);

    q->cmdSpool_Click();
    EXPECT_EQ(rows("SPOOL", "CodRep='IGV012'"), 2);
    EXPECT_EQ(reportFiles().size(), 2);
    EXPECT_EQ(messages.last().prompt,
              "Se envió el reporte al Administrador de Reportes. Ver "
              "opción UTILITARIOS del Mixarel");
    EXPECT_EQ(messages.last().title, "Mensaje");

    q->cmdImprimir_Click();
    EXPECT_EQ(rows("SPOOL"), 2);
    EXPECT_EQ(reportFiles().size(), 2);
    EXPECT_TRUE(shown.last().endsWith(".prn xx"));
    EXPECT_EQ(messages.last().prompt, "Impresión OK");
    EXPECT_EQ(q->currentRow(), 2);
    EXPECT_EQ(listings, 3);
}

// A listing that was not written whole is not announced as printed or sent.
TEST_F(WorkerQueryTest, AFailedListingIsNotReportedAsDone) {
    auto q = chosen();
    listingFails = true;
    q->cmdImprimir_Click();
    EXPECT_EQ(messages.last().title, "Impresión");
    q->cmdSpool_Click();
    EXPECT_EQ(messages.last().title, "Impresión");
    for (const auto& box : messages.shown()) {
        EXPECT_NE(box.prompt, "Impresión OK");
        EXPECT_FALSE(box.prompt.startsWith("Se envió"));
    }
}

// The print's temporary file never takes the name of a report already in
// the folder, so deleting it after the print removes nothing else.
TEST_F(WorkerQueryTest, APrintNeverDeletesAnotherReport) {
    auto q = chosen();
    QFile other(QDir(gsDirRpt).filePath("55000000.PRN"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("another report\n");
    other.close();
    QList<double> draws{0.5, 0.25};
    q->random = [&] { return draws.takeFirst(); };
    q->cmdImprimir_Click();
    EXPECT_EQ(shown.last(), "32500000.prn xx");
    EXPECT_EQ(reportFiles(), QStringList{"55000000.PRN"});
}

}  // namespace
}  // namespace receipts::testing
