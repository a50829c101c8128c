/*
 * Checks ImprimirReporte, which runs the procedure registered for the number in giReporte and
 * returns whether it came through without an error, and two helpers that pad text and draw a free
 * report name. The tests set globals, dispatch, then read back the globals, the report file and
 * the boxes recorded by ScriptedMessages. Registrations outlast a test, so a test that registers a
 * procedure puts an empty one in its place before it ends.
 */
#include "reports/dispatcher.h"

#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/runtime_error.h"
#include "platform/messagebox.h"
#include "reports/imprep.h"
#include "reports/record_writer.h"
#include "reports/report_errors.h"
#include "reports/report_state.h"
#include "tests/reports/report_fixture.h"
#include "tests/support/scripted_messages.h"

using reportstest::ReportFolder;

namespace {

// A report procedure that writes one line and then fails as told.
struct FailingReport {
    // Zero lets the report finish; any other value is thrown as the DbError number once the line
    // is written.
    int number = 0;
    QString seenName;
    bool wroteAll = false;
    void operator()(const QString& name) {
        seenName = name;
        // The throw comes while the file is open and skips CierraArchivoReporte, so closing falls
        // to the dispatcher.
        reports::AbreArchivoReporte();
        ImprimePosicion(1, 1, QStringLiteral("written"), 0, 8, 0);
        if (number != 0) throw platform::DbError(number, QStringLiteral("No hay registro activo."));
        reports::CierraArchivoReporte();
        wroteAll = true;
    }
};

}  // namespace

TEST(Dispatcher, UnknownKindWritesNothingButResetsWidthAndCopies) {
    ReportFolder folder;
    testsupport::ScriptedMessages boxes;
    for (int kind : {0, 1, 6, -3}) {
        giReporte = kind;
        giAncho = 150;
        giCopias = 3;
        EXPECT_TRUE(ImprimirReporte(QString()));
        EXPECT_EQ(giAncho, 104);
        EXPECT_EQ(giCopias, 1);
    }
    EXPECT_FALSE(QFile::exists(gsArchivoRep));
    EXPECT_EQ(boxes.count(), 0);
}

TEST(Dispatcher, RunsTheProcedureOfTheKindWithItsArgument) {
    ReportFolder folder;
    testsupport::ScriptedMessages boxes;
    FailingReport report;
    QString seen;
    // The width is checked inside the procedure, since the dispatcher has to set it before the
    // call.
    reports::registerReport(3, [&](const QString& name) {
        seen = name;
        EXPECT_EQ(giAncho, 104);
    });
    reports::registerReport(4, [&](const QString&) { seen = gbEstimarLineas ? "est" : "no"; });
    giReporte = 3;
    EXPECT_TRUE(ImprimirReporte(QStringLiteral("098520000000001200501")));
    EXPECT_EQ(seen, QStringLiteral("098520000000001200501"));
    // Turned off just before the dispatch, so seen becomes "est" only if the dispatcher itself
    // turns it on.
    gbEstimarLineas = false;
    giReporte = 4;
    ImprimirReporte(QString());
    EXPECT_EQ(seen, QStringLiteral("est"));
    reports::registerReport(3, {});
    reports::registerReport(4, {});
}

TEST(Dispatcher, FailuresShowTheirMessageAndCloseTheFile) {
    struct Case {
        int number;
        QString message;  // empty: no box
    };
    // A number without a text of its own is shown with its description; 3021 gets a blank where -7
    // has its sign. The two file errors return false without a box.
    const QList<Case> cases{
        {3021, QStringLiteral("Error Técnico : ( 3021) No hay registro activo.")},
        {-7, QStringLiteral("Error Técnico : (-7) No hay registro activo.")},
        {reports::kErrPrinter, QStringLiteral("No existe una impresora seleccionada.Verifique.")},
        {reports::kErrInvalidProperty,
         QStringLiteral("No Existe Información a Imprimir.Verifique.")},
        {reports::kErrPrintCancelled, QStringLiteral("La Impresión ha sido Cancelada.")},
        {reports::kErrFileNotFound, QString()},
        {reports::kErrFileAlreadyOpen, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        ReportFolder folder;
        testsupport::ScriptedMessages boxes;
        FailingReport report{c.number};
        // The reference is stale once the pass ends, but the next pass registers a new one before
        // it dispatches, and the empty procedure after the loop replaces the last.
        reports::registerReport(5, std::ref(report));
        giReporte = 5;
        EXPECT_FALSE(ImprimirReporte(QString()));
        EXPECT_FALSE(reports::reportFile().isOpen());
        EXPECT_EQ(giNumArchivo, 0);
        if (c.message.isEmpty()) {
            EXPECT_EQ(boxes.count(), 0);
        } else {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().prompt, c.message);
            EXPECT_EQ(boxes.last().title, QStringLiteral("Impresión"));
            EXPECT_EQ(boxes.last().icon(), platform::vbCritical);
        }
        // What was written before the failure stays.
        EXPECT_EQ(folder.lines(), QStringList{QStringLiteral("pPos|1|1|written|False|8|0|")});
    }
    reports::registerReport(5, {});
}

TEST(Dispatcher, AWholeReportReportsSuccess) {
    ReportFolder folder;
    testsupport::ScriptedMessages boxes;
    FailingReport report;
    // A copy would set wroteAll on itself and leave this report's flag false, hence std::ref.
    reports::registerReport(2, std::ref(report));
    giReporte = 2;
    EXPECT_TRUE(ImprimirReporte(QString()));
    EXPECT_TRUE(report.wroteAll);
    EXPECT_EQ(boxes.count(), 0);
    reports::registerReport(2, {});
}

TEST(ImpRepHelpers, AlineaDerechaFillsOnTheLeftAndNeverCuts) {
    struct Case {
        QString text;
        int n;
        QString expected;
    };
    // "(150.50)" has 8 characters, so a width of 12 adds 4 blanks. The padding stops at 80: "x" in
    // a width of 100 would need 99.
    const QList<Case> cases{
        {QStringLiteral("(150.50)"), 12, QStringLiteral("    (150.50)")},
        {QStringLiteral("abc"), 3, QStringLiteral("abc")},
        {QStringLiteral("abcd"), 3, QStringLiteral("abcd")},
        {QString(), 2, QStringLiteral("  ")},
        {QStringLiteral("x"), 100, QString(80, QLatin1Char(' ')) + QStringLiteral("x")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImpRep::AlineaDerecha(c.text, c.n), c.expected) << c.text.toStdString();
}

TEST(ImpRepHelpers, FreeReportNameDrawsAgainWhileTheNameIsTaken) {
    ReportFolder folder;
    // The upper-case extension shows that a name counts as taken whatever its case.
    QFile taken(folder.file(QStringLiteral("12345678.PRN")));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    // A draw d gives 10000000 plus the whole part of d times 90000000, so the first two both give
    // 12345678; the added half keeps rounding from slipping to the number below. The third gives
    // 10000000, and the last, 89999999.991 once scaled, gives 99999999.
    QList<double> draws{(2345678 + 0.5) / 90000000.0, (2345678 + 0.5) / 90000000.0, 0.0,
                        0.9999999999};
    int used = 0;
    const auto next = [&] { return draws[used++]; };
    EXPECT_EQ(reports::freeReportName(folder.path(), next), QStringLiteral("10000000.prn"));
    EXPECT_EQ(used, 3);
    EXPECT_EQ(reports::freeReportName(folder.path(), next), QStringLiteral("99999999.prn"));
}
