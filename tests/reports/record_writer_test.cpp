/*
 * Checks the functions that write report records, from the text of each record to the errors
 * raised when the file can't be opened or written. Flowing lines (ImprimeLinea) move giPosY and
 * giLineas on and, when the page is full, write pNuevaHoja, raise giPagina and call the header
 * registered for the report kind; positioned records leave the count and y alone. Tests of these
 * writers call startReport first, which takes the width and the kind. Headers are registered
 * globally, so the tests that install them clear them again.
 */
#include "reports/record_writer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <memory>
#include <string>

#include "core/globals.h"
#include "reports/report_errors.h"
#include "reports/report_state.h"
#include "tests/reports/report_fixture.h"
#include "tests/support/full_disk.h"
#include "tests/support/planted.h"
#include "tests/support/write_limit.h"

using reportstest::ReportFolder;

namespace {

// A page header as the listings write theirs: y back to 0, one line.
void installHeaders(QStringList& calls) {
    for (int kind = 1; kind <= 3; ++kind) {
        reports::registerPageHeader(kind, [kind, &calls](const QString& arg) {
            calls << QStringLiteral("header %1 '%2'").arg(kind).arg(arg);
            // The header itself starts the new page: with y back at 0 its one line lands at 175,
            // and giLineas becomes 1 whatever the count was.
            giPosY = 0;
            ImprimeLinea(QStringLiteral("HEADER"));
            giLineas = 1;
        });
    }
    reports::registerImportErrorHeader([&calls] {
        calls << QStringLiteral("errors header");
        giPosY = 0;
        ImprimeLinea(QStringLiteral("ERRORS"));
        giLineas = 1;
    });
}

// The registered headers hold a reference to the calls list of one test, so they have to be
// removed before that list goes out of scope.
void clearHeaders() {
    for (int kind = 1; kind <= 3; ++kind) reports::registerPageHeader(kind, {});
    reports::registerImportErrorHeader({});
}

}  // namespace

TEST(RecordWriter, FlowingLinesAdvanceOnePitchAndKeepBlankLines) {
    ReportFolder folder;
    folder.startReport(104, 3);
    ImprimeLinea(QStringLiteral("ABC"));
    ImprimeLinea(QString());
    reports::CierraArchivoReporte();
    // The pitch of 175 is added to y before a line is written, so the first lands at 175 and not
    // at 0; an empty text still gets its record.
    EXPECT_EQ(folder.lines(), (QStringList{QStringLiteral("pPos|10|175|ABC|False|8|0|"),
                                           QStringLiteral("pPos|10|350||False|8|0|")}));
    EXPECT_EQ(giLineas, 2);
    EXPECT_EQ(giPosY, 350);
}

TEST(RecordWriter, PageBreaksFollowTheLineThatFillsThePage) {
    struct Case {
        int width;
        int pageLength;
    };
    // The widths sit on both sides of the limits: 82 still has 85 lines, 83 and 149 have 83, and
    // 150 has 64.
    for (const Case c : {Case{82, 85}, Case{83, 83}, Case{149, 83}, Case{150, 64}}) {
        SCOPED_TRACE(c.width);
        ReportFolder folder;
        QStringList calls;
        installHeaders(calls);
        folder.startReport(c.width, 3);
        for (int i = 1; i <= c.pageLength; ++i) ImprimeLinea(QString::number(i));
        ImprimeLinea(QStringLiteral("next"));
        reports::CierraArchivoReporte();
        const QStringList lines = folder.lines();
        // The full page, then pNuevaHoja, the header and the line after it: three records more
        // than the page holds.
        ASSERT_EQ(lines.size(), c.pageLength + 3);
        EXPECT_EQ(
            lines[c.pageLength - 1],
            QStringLiteral("pPos|10|%1|%2|False|8|0|").arg(175 * c.pageLength).arg(c.pageLength));
        EXPECT_EQ(lines[c.pageLength], QStringLiteral("pNuevaHoja"));
        EXPECT_EQ(lines[c.pageLength + 1], QStringLiteral("pPos|10|175|HEADER|False|8|1|"));
        EXPECT_EQ(lines[c.pageLength + 2], QStringLiteral("pPos|10|350|next|False|8|1|"));
        EXPECT_EQ(calls, QStringList{QStringLiteral("header 3 ''")});
        EXPECT_EQ(giPagina, 2);
        // The header set the count to 1 and the line after it raised it to 2.
        EXPECT_EQ(giLineas, 2);
        clearHeaders();
    }
}

TEST(RecordWriter, PageBreakCallsTheHeaderOfItsKind) {
    struct Case {
        int kind;
        QString call;
    };
    // Kinds 1 to 3 have a header each; the others tried here, 0, 4 and 255, get the import error
    // header.
    const QList<Case> cases{
        {1, QStringLiteral("header 1 ''")},   {2, QStringLiteral("header 2 ''")},
        {3, QStringLiteral("header 3 ''")},   {0, QStringLiteral("errors header")},
        {4, QStringLiteral("errors header")}, {255, QStringLiteral("errors header")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ReportFolder folder;
        QStringList calls;
        installHeaders(calls);
        folder.startReport(150, c.kind);
        // At width 150 the 64th line fills the page and the break follows at once, so the header
        // is called without a 65th line.
        for (int i = 0; i < 64; ++i) ImprimeLinea(QStringLiteral("x"));
        EXPECT_EQ(calls, QStringList{c.call});
        clearHeaders();
    }
}

TEST(RecordWriter, TagLinesPassAndCountOnTheFirstPageOnly) {
    ReportFolder folder;
    folder.startReport(150, 3);
    ImprimeLineaEtiqueta(reports::fontTag());
    EXPECT_EQ(giLineas, 1);
    // The tag took one of the 64 lines of the page, so 63 more fill it.
    for (int i = 1; i < 64; ++i) ImprimeLinea(QStringLiteral("x"));  // fills page 1
    ASSERT_EQ(giPagina, 2);
    const int counted = giLineas;
    // On page 2 the tag is dropped and the count stands still. With no header registered the file
    // ends at the break: 1 tag, 63 lines and pNuevaHoja make 65.
    ImprimeLineaEtiqueta(reports::colourTag(reports::kWindowColour));
    EXPECT_EQ(giLineas, counted);
    reports::CierraArchivoReporte();
    const QStringList lines = folder.lines();
    EXPECT_EQ(lines.first(), QStringLiteral("<!font!>Courier New<!/font!>"));
    EXPECT_EQ(lines.last(), QStringLiteral("pNuevaHoja"));
    EXPECT_EQ(lines.size(), 65);
}

TEST(RecordWriter, PositionedRecordsAsTheMarkupWritesThem) {
    ReportFolder folder;
    folder.startReport(104, 0);
    // A page past the first, where ImprimeLineaEtiqueta writes nothing; the writers below write
    // all the same.
    giPagina = 3;
    ImprimePosicion(300, 8340, QStringLiteral("IGV COMPRAS    "), -1, 9, 0);
    ImprimePosicion(300, 8340, QStringLiteral("uno"), 1, 9, 0);  // only -1 is true
    // Converted to int, true would be 1 and come out False, so a bool has to be told apart from an
    // int.
    ImprimePosicion(300, 8340, QStringLiteral("bool"), true, 9, 0);
    ImprimeVertical(-20, 400, QStringLiteral("VERT"), 0, 7, 2);
    ImprimeCuadro(6550, 8340, 11000, 8615, 0);
    ImprimeSaltoHoja();
    ImprimeEtiqueta(reports::orientationTag(QStringLiteral("V")));  // any page
    ImprimeEtiqueta(reports::sheetsTag(12));
    reports::CierraArchivoReporte();
    EXPECT_EQ(folder.lines(),
              (QStringList{QStringLiteral("pPos|300|8340|IGV COMPRAS    |True|9|0|"),
                           QStringLiteral("pPos|300|8340|uno|False|9|0|"),
                           QStringLiteral("pPos|300|8340|bool|True|9|0|"),
                           QStringLiteral("pPosVerti|-20|400|VERT|False|7|2|"),
                           QStringLiteral("pCuadro|6550|8340|11000|8615|0|"),
                           QStringLiteral("pNuevaHoja"),
                           QStringLiteral("<!Orientacion!>V<!/Orientacion!>"),
                           QStringLiteral("<!nHojas!>12<!/nHojas!>")}));
    EXPECT_EQ(giLineas, 0);  // positioned writers neither count nor move y
    EXPECT_EQ(giPosY, 0);
}

TEST(RecordWriter, TextsNeverBreakTheirRecord) {
    ReportFolder folder;
    folder.startReport(104, 0);
    // The bar, the carriage return and the line feed each become one blank, so the record keeps
    // its eight pieces and its single line.
    ImprimeLinea(QStringLiteral("A|B\r\nC"));
    // A text that looks like a command or a tag is left as it is, since it stands inside a pPos
    // record and not at the start of a line.
    ImprimePosicion(1, 2, QStringLiteral("pNuevaHoja"), 0, 8, 0);
    ImprimePosicion(1, 2, QStringLiteral("<!Color!>&H0&<!/Color!>"), 0, 8, 0);
    ImprimeLinea(QStringLiteral("Año ñ"));
    reports::CierraArchivoReporte();
    const QStringList lines = folder.lines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("pPos|10|175|A B  C|False|8|0|"));
    EXPECT_EQ(lines[0].split(QLatin1Char('|')).size(), 8);
    EXPECT_EQ(lines[1], QStringLiteral("pPos|1|2|pNuevaHoja|False|8|0|"));
    EXPECT_EQ(lines[2], QStringLiteral("pPos|1|2|<!Color!>&H0&<!/Color!>|False|8|0|"));
    EXPECT_EQ(lines[3], QStringLiteral("pPos|10|350|Año ñ|False|8|0|"));
    // Read as raw bytes, because decoded lines don't show the encoding: ñ is the single byte F1
    // here but would be two bytes in UTF-8.
    QFile raw(folder.file(QStringLiteral("test.prn")));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().contains("A\xf1o \xf1"));  // Windows-1252 bytes
}

TEST(RecordWriter, FileFailuresCarryTheirNumbers) {
    ReportFolder folder;
    gsArchivoRep = folder.file(QStringLiteral("missing/test.prn"));
    try {
        reports::AbreArchivoReporte();
        FAIL() << "opened in a missing folder";
    } catch (const platform::DbError& e) {
        EXPECT_EQ(e.number(), reports::kErrPathNotFound);
    }
    try {
        // The failed open left no file open, so the write fails with a number of its own.
        ImprimeLinea(QStringLiteral("x"));
        FAIL() << "wrote without a file";
    } catch (const platform::DbError& e) {
        EXPECT_EQ(e.number(), reports::kErrBadFileMode);
    }
    // A path joined with "\\" names the same file.
    {
        reports::ReportFile joined;
        joined.open(folder.path() + QStringLiteral("\\joined.prn"));
        joined.writeLine(QStringLiteral("x"));
    }
    EXPECT_EQ(folder.lines(QStringLiteral("joined.prn")), QStringList{QStringLiteral("x")});
    // An existing file is replaced; a new-only open refuses it.
    gsArchivoRep = folder.file(QStringLiteral("test.prn"));
    // The old contents are longer than the new line, so a file not emptied on opening would keep
    // some of the old bytes.
    QFile old(gsArchivoRep);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents\r\n");
    old.close();
    reports::ReportFile file;
    EXPECT_THROW(file.open(gsArchivoRep, true), reports::ReportError);
    file.open(gsArchivoRep);
    file.writeLine(QStringLiteral("new"));
    file.close();
    EXPECT_EQ(folder.lines(), QStringList{QStringLiteral("new")});
}

// Only a regular file takes a report: a link or a FIFO at the name is
// refused at once (a new-only open takes it for a file that exists), and
// nothing outside is touched.
TEST(RecordWriter, LinksAndFifosAtTheNameAreRefusedWithoutWaiting) {
    using testsupport::Planted;
    ReportFolder folder;
    for (const Planted::Kind kind : {Planted::Link, Planted::Fifo}) {
        for (const bool newOnly : {false, true}) {
            SCOPED_TRACE(std::string(Planted::kindName(kind)) + (newOnly ? " new only" : ""));
            Planted planted(kind, gsArchivoRep, folder.file(QStringLiteral("victim.txt")));
            ASSERT_TRUE(planted.planted());
            reports::ReportFile file;
            try {
                // A plain open of a FIFO for writing waits until a reader opens it, so the refusal
                // has to come without such a wait.
                file.open(gsArchivoRep, newOnly);
                ADD_FAILURE() << "opened";
            } catch (const platform::DbError& e) {
                EXPECT_EQ(e.number(),
                          newOnly ? reports::kErrFileExists : reports::kErrPathFileAccess);
            }
            planted.writerDone();
            EXPECT_FALSE(planted.writerWaited());
            EXPECT_TRUE(planted.victimUntouched());
        }
    }
}

// A line that finds no room is a full disk (61), also when part of it
// went (a short write): on a disk filled up, on a small file system that
// fills as the report grows, or where the file may grow no further.
TEST(RecordWriter, AFullDiskIsDiscoLleno) {
    ReportFolder folder;
    const QString inFolder = folder.file(QStringLiteral("test.prn"));
    const struct {
        const char* name;
        int tmpfsKib;  // 0: in the report folder, the file's size limited
        bool fill;
    } cases[] = {{"filled up", 64, true}, {"small", 16, false}, {"size limit", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both are declared before file, so file is destroyed first, while its file system or
        // limit is still in place, and both are gone before the next case.
        std::unique_ptr<testsupport::SmallTmpfs> fs;
        std::unique_ptr<testsupport::WriteLimit> limit;
        QString path = inFolder;
        if (c.tmpfsKib > 0) {
            fs = std::make_unique<testsupport::SmallTmpfs>(c.tmpfsKib);
            if (!fs->mounted()) continue;  // no tmpfs can be mounted here
            path = fs->filePath(QStringLiteral("test.prn"));
        }
        reports::ReportFile file;
        file.open(path);
        // Filled after the open, so that the open succeeds and a write is what fails.
        if (c.fill) fs->fill();
        if (!fs) limit = std::make_unique<testsupport::WriteLimit>(10000);
        try {
            // 100 lines of 999 characters come to at least 99,900 bytes, beyond each of the
            // bounds: 64 KiB is 65,536, 16 KiB is 16,384, and the size limit is 10,000.
            for (int i = 0; i < 100; ++i) file.writeLine(QString(999, u'x'));
            ADD_FAILURE() << "wrote on a full disk";
        } catch (const platform::DbError& e) {
            EXPECT_EQ(e.number(), reports::kErrDiskFull);
            EXPECT_EQ(e.description(), QStringLiteral("Disco lleno"));
        }
    }
}

TEST(RecordWriter, LinesWrittenBeforeAFailureStay) {
    ReportFolder folder;
    folder.startReport(104, 0);
    ImprimeLinea(QStringLiteral("first"));
    // 32,667 plus the pitch of 175 is 32,842, past the 16-bit maximum of 32,767. The error comes
    // before any part of the second line is written.
    giPosY = 32767 - 100;  // the next pitch overflows
    EXPECT_THROW(ImprimeLinea(QStringLiteral("second")), platform::DbError);
    // Read while the file is still open: the line is on disk already.
    EXPECT_EQ(folder.lines(), QStringList{QStringLiteral("pPos|10|175|first|False|8|0|")});
}
