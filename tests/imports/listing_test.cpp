// The import error listing written from an importer's .Err file: its
// header, pages, sub-totals, totals and sheet count.
#include <QDir>
#include <QFile>
#include <memory>

#include "core/globals.h"
#include "imports/error_listing.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "reports/dispatcher.h"
#include "reports/report_state.h"
#include "tests/imports/import_fixture.h"
#include "tests/support/full_disk.h"
#include "tests/support/write_limit.h"

using namespace importtest;

namespace {

// Runs the listing through the global state the report code reads. Each call to listing() sets
// every global the report needs and rewrites the .Err file from scratch, so a test can call it
// repeatedly.
class Listing : public ImportTest {
protected:
    // Writes an .Err file of n lines and the listing of it; returns the
    // report's lines (record texts, tags and page breaks as written).
    QStringList listing(int n, int tipoErrores, const QString& line = QStringLiteral("x")) {
        QByteArray err;
        for (int i = 1; i <= n; ++i) err += platform::toCp1252(line) + "\r\n";
        QFile f(platform::nativePath(errPath()));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(err);
        f.close();
        gyTipoErrores = tipoErrores;
        gdNumErrores = n;
        // Report 3 is the number the full-disk test below registers ImprimeErroresTransferencia
        // under; ImprimirReporte receives only the base name of the .Err file.
        giReporte = 3;
        gsArchivoRep = dir_.filePath(QStringLiteral("RPT/12345678.PRN"));
        ImprimirReporte(gsFormulario + gsRuc + gsPeriodo);
        QFile out(gsArchivoRep);
        EXPECT_TRUE(out.open(QIODevice::ReadOnly));
        QStringList lines;
        // A "pPos|" record keeps only its fourth field, its text: "pPos|a|b|text" gives "text". A
        // record with an empty text stays as an empty entry, while blank raw lines, such as the
        // one after the last line end, are dropped. The fixed indexes in the tests depend on this.
        for (const QByteArray& raw : out.readAll().split('\n')) {
            const QString l = platform::fromCp1252(raw.endsWith('\r') ? raw.chopped(1) : raw);
            if (l.startsWith(QLatin1String("pPos|")))
                lines << l.section(QLatin1Char('|'), 3, 3);
            else if (!l.isEmpty())
                lines << l;
        }
        return lines;
    }
    static int breaks(const QStringList& l) { return l.count(QStringLiteral("pNuevaHoja")); }
    static QString blanks(int n) { return QString(n, QLatin1Char(' ')); }
    // 15 blanks and 91 underscores, 106 columns in all, the width the title lines also fill on a
    // page of kind 1.
    static QString rule() { return blanks(15) + QString(91, QLatin1Char('_')); }
};

TEST_F(Listing, AnEmptyFileGivesOnePageWithTheTotal) {
    const QStringList l = listing(0, 1);
    EXPECT_EQ(l.mid(0, 4),
              (QStringList{"<!font!>Courier New<!/font!>", "<!nHojas!>1<!/nHojas!>",
                           "<!Orientacion!>V<!/Orientacion!>", "<!Color!>&H80000005&<!/Color!>"}));
    EXPECT_EQ(l.at(4), QString());
    EXPECT_EQ(l.at(7), blanks(15) + "KORVA" + blanks(35) + "MXR Zelmora" + blanks(34) + "IGV017");
    EXPECT_EQ(l.at(8), blanks(15) + "15/06/2019   " +
                           "REPORTE DE ERRORES DE TRANSFERENCIA PERCEPCIONES - PERIODO 12/2013" +
                           blanks(6) + "Pag:1 ");
    EXPECT_EQ(l.at(9), blanks(15) + "10:20:30" + blanks(79));
    EXPECT_EQ(
        l.at(12),
        (blanks(15) + "CONTRIBUYENTE:  " + kRuc + "  EMPRESA DE PRUEBA S.A.").leftJustified(110));
    // mid(13) runs to the end of the list, so this also proves that nothing follows the total's
    // closing rule. With no error lines, the rule under the headings and the one above the total
    // stand next to each other.
    EXPECT_EQ(l.mid(13),
              (QStringList{rule(), blanks(20) + "RUC SUJETO SERIE NÚMERO   DESCRIPCIÓN DEL ERROR  ",
                           rule(), rule(), blanks(20) + "Total de Errores:      0", rule()}));
    EXPECT_EQ(breaks(l), 0);
}

// A number of errors and what its listing must hold; the sub-totals are compared trimmed, in page
// order.
struct PageCase {
    int errors;
    int sheets;
    int pageBreaks;
    QStringList subTotals;
};

// A page holds 69 errors and is closed as soon as it is full, so there are errors / 69 + 1 sheets:
// 68 fit on one, 69 leave a second sheet for the total alone, and 138 give three. Sub-totals
// accumulate, so the second reads 138, not 69.
TEST_F(Listing, FullPagesEndWithTheirSubTotal) {
    const PageCase cases[] = {
        {68, 1, 0, {}},
        {69, 2, 1, {"Sub-Total de Errores:  69"}},
        {138, 3, 2, {"Sub-Total de Errores:  69", "Sub-Total de Errores:  138"}},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.errors);
        const QStringList l = listing(c.errors, 0);
        EXPECT_EQ(l.at(1), QStringLiteral("<!nHojas!>%1<!/nHojas!>").arg(c.sheets));
        EXPECT_EQ(breaks(l), c.pageBreaks);
        QStringList subs;
        for (const QString& s : l)
            if (s.contains(QLatin1String("Sub-Total"))) subs << s.trimmed();
        EXPECT_EQ(subs, c.subTotals);
        // A page break follows the closing rule of a sub-total block.
        for (int i = 0; i < l.size(); ++i)
            if (l.at(i) == QLatin1String("pNuevaHoja")) {
                EXPECT_EQ(l.at(i - 1), rule());
                EXPECT_TRUE(l.at(i - 2).contains(QLatin1String("Sub-Total")));
            }
        EXPECT_EQ(l.at(l.size() - 2), blanks(20) + QStringLiteral("Total de Errores:      ") +
                                          QString::number(c.errors));
        // Every message is the same "x", so an error dropped or printed twice around a page break
        // would change this count.
        EXPECT_EQ(l.count(blanks(20) + QStringLiteral("x")), c.errors);
    }
}

// The kind picks the code at the end of the title line: 3 gives IGV018 and 7 gives IGV013, where 1
// gave IGV017 above. Kind 3 also leaves PERCEPCIONES out of the title.
TEST_F(Listing, SettlementsTakeTheFeeTitleWithTheirCodeAndWideHeadings) {
    const QStringList l = listing(1, 3);
    EXPECT_TRUE(l.at(7).endsWith(QLatin1String("IGV018")));
    EXPECT_TRUE(
        l.at(8).contains(QLatin1String("REPORTE DE ERRORES DE TRANSFERENCIA - PERIODO 12/2013")));
    EXPECT_EQ(l.at(14), blanks(20) + "RUC SUJETO SERIE NÚMERO           DESCRIPCIÓN DEL ERROR  ");
    // Any other kind is the fee receipts'.
    EXPECT_TRUE(listing(1, 7).at(7).endsWith(QLatin1String("IGV013")));
}

TEST_F(Listing, ThePageLabelEndsAtTheSameColumnOnPageTwelve) {
    // 69 * 11 + 1 = 760 errors fill eleven pages and put one error on the twelfth, the first tests
    // of a two-digit page number here. Both labels end at column 105, so the blanks before "Pag:"
    // must shrink by one.
    const QStringList l = listing(69 * 11 + 1, 2);
    QStringList labels;
    for (const QString& s : l)
        if (s.contains(QLatin1String("Pag:"))) labels << s;
    ASSERT_EQ(labels.size(), 12);
    EXPECT_TRUE(labels.first().endsWith(QLatin1String("Pag:1")));
    EXPECT_TRUE(labels.last().endsWith(QLatin1String("Pag:12")));
    EXPECT_EQ(labels.first().size(), 105);
    EXPECT_EQ(labels.last().size(), 105);
}

TEST_F(Listing, AMessageHoldingASeparatorKeepsItsLineWhole) {
    // The separator inside the message is also the one between a record's fields. Written as it
    // is, listing() would read back only "primera"; a blank must take its place.
    const QStringList l =
        listing(1, 1, QStringLiteral("20500000008 0001        1 primera|segunda"));
    EXPECT_TRUE(l.contains(blanks(20) + "20500000008 0001        1 primera segunda"));
}

// The listing of an import that finds the report folder full: the failure
// is a full disk ("Disco lleno", 61, also when a line went only in part),
// and the report cut short is taken back, its spool row and its file, and
// not shown; the import's rows stay transferred.
TEST_F(Listing, AListingCutShortByAFullDiskIsWithdrawn) {
    // The first line is good and the 198 after it are rejected for the amount "12a", which makes a
    // listing long enough to meet either limit.
    QStringList lines{kAgent + QStringLiteral("|0001|1|15/03/2013|10.00|01|F001|456|10/03/2013|"
                                              "100.00|")};
    for (int i = 2; i < 200; ++i)
        lines << kAgent + QStringLiteral("|0001|%1|15/03/2013|12a|01|F001|456|10/03/2013|100.00|")
                              .arg(i);
    const struct {
        const char* name;
        bool tmpfs;
    } cases[] = {{"16 KiB left in RPT", true}, {"a short write", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the good line would be refused as a duplicate in the second case, and
        // nothing would be transferred.
        db_->exec(QStringLiteral("DELETE FROM TMPF985PERDET"));
        db_->exec(QStringLiteral("DELETE FROM TMPF985PERCAB"));
        std::unique_ptr<testsupport::SmallTmpfs> rpt;
        if (c.tmpfs) {
            rpt = std::make_unique<testsupport::SmallTmpfs>(16, gsDirRpt);
            if (!rpt->mounted()) continue;  // no tmpfs can be mounted here
        } else {
            // The listing's file may grow to 8 KiB, and no further.
            reports::registerReport(3, [](const QString& name) {
                // The limit lives only while the report function runs, so the import's other files
                // are written without it.
                testsupport::WriteLimit limit(8192);
                ImprimeErroresTransferencia(name);
            });
        }
        writeImport(imports::ImportKind::Percepciones, lines);
        boxes_.clear();
        // Yes asks for the listing to be shown, which gives the check that none was shown its
        // meaning.
        boxes_.answer(platform::vbYes);
        const imports::ImportResult r = run(imports::ImportKind::Percepciones);
        // Puts the import's own reports back in place of the limited one, before any ASSERT can
        // leave the test early.
        imports::registerImportReports();
        EXPECT_EQ(r.transferred, 1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from TMPF985PERDET")), 1);
        ASSERT_FALSE(boxes_.shown().isEmpty());
        EXPECT_EQ(boxes_.last().prompt, QStringLiteral("Error Técnico : ( 61) Disco lleno"));
        EXPECT_EQ(boxes_.last().title, QStringLiteral("Impresión"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from SPOOL")), 0);
        // The reject pair's names continue the folder's path without a separator, so the pair lies
        // beside this folder and only report files could be listed here.
        EXPECT_EQ(QDir(gsDirRpt).entryList(QDir::Files | QDir::System), QStringList());
        EXPECT_TRUE(shownReports_.isEmpty());
    }
}

TEST_F(Listing, AMissingErrorFileEndsSilentlyAfterTheHeader) {
    gyTipoErrores = 1;
    gdNumErrores = 0;
    giReporte = 3;
    gsArchivoRep = dir_.filePath(QStringLiteral("RPT/87654321.PRN"));
    // No .Err file has this base name. The report must still leave its file with the header
    // written, and raise no box.
    ImprimirReporte(QStringLiteral("NOEXISTE"));
    EXPECT_EQ(boxes_.count(), 0);
    QFile out(gsArchivoRep);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_TRUE(out.readAll().contains("CONTRIBUYENTE:"));
}

}  // namespace
