// The printout of a saved declaration whose detail tables hold 10,000
// rows in all (fee receipts, withholding and perception vouchers,
// settlements), with every annex, written and then rendered to PDF (wall
// clock), beside plain Qt drawing the same items to PDF. Goal: under 1 s
// for both together.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include "bench/support/floor.h"
#include "core/globals.h"
#include "core/modgen00.h"
#include "host/host_rows.h"
#include "host/schema.h"
#include "platform/db.h"
#include "platform/text.h"
#include "printout/printout.h"
#include "reports/dispatcher.h"
#include "reports/markup.h"
#include "reports/report_state.h"
#include "reports/ui/frm_preview.h"
#include "updater/updater.h"

namespace {

// Key of the declaration. fill() writes both values into the declaration's rows and the benchmark
// puts the same two in gsRuc and gsPeriodo, so they must stay in step. The settlements in fill()
// also repeat this number as a literal.
const QString kRuc = QStringLiteral("20100070970");
const QString kPeriod = QStringLiteral("201801");

// Seeds the new database inside one transaction. The detail rows add up to 10,000: 250 x 10
// receipts, 2 x 500 x 5 payment vouchers and 2,500 settlements. The 250 worker rows and 1,000
// voucher heads come on top of that.
void fill(platform::Database& db) {
    auto run = [&db](const QString& sql, const QVariantList& p) {
        db.exec(sql, p, platform::ExecMode::FailOnError);
    };
    // With no open transaction SQLite commits each statement by itself, which would make these
    // thousands of inserts far slower.
    db.beginTransaction();
    host::createHostTables(db);
    // The host tables come first, and a detail table whose name already exists is passed over
    // instead of being created twice.
    for (const auto& t : updater::detailTables())
        if (!db.tableExists(t.name)) db.createTable(t);
    host::insertHostRows(db);
    // Only the steps that write a row are applied. OR REPLACE lets a later row take the place of
    // one with the same unique key, where a plain INSERT would fail.
    for (const auto& s : updater::paramSteps())
        if (!s.isDelete())
            run(QStringLiteral("INSERT OR REPLACE INTO PARAM (Numero, Argumento, Funcion, "
                               "Correl_param) VALUES (?, ?, ?, ?)"),
                {QString::fromUtf8(s.numero), QString::fromUtf8(s.argumento),
                 QString::fromUtf8(s.funcion), QString::fromUtf8(s.correlParam)});
    run(QStringLiteral("INSERT INTO CAB (tip_doc_d, doc_id_d, periodo, formulario, estado) VALUES "
                       "(6, ?, ?, '0985', 0)"),
        {kRuc, kPeriod});
    for (const auto& [box, value] : {std::pair{866, "1"}, {869, "1"}, {871, "0"}, {100, "1000"}})
        run(QStringLiteral("INSERT INTO DET (tip_doc_d, doc_id_d, periodo, formulario, casilla, "
                           "i_valor) VALUES (6, ?, ?, '0985', ?, ?)"),
            {kRuc, kPeriod, QString::number(box), QString::fromLatin1(value)});
    // 250 workers with 10 receipts each.
    for (int w = 0; w < 250; ++w) {
        // A 1 followed by the worker's index padded to ten digits, so w = 7 gives 10000000007.
        // Each worker gets a distinct number of eleven digits.
        const QString doc = QStringLiteral("1%1").arg(w, 10, 10, QLatin1Char('0'));
        run(QStringLiteral("INSERT INTO F985RDCAB (tip_doc_d, doc_id_d, periodo, formulario, "
                           "tip_retencion, tip_doc_ret, num_doc_ret, apellido_p, nombre_1) VALUES "
                           "(6, ?, ?, '0985', 'R', 6, ?, 'APELLIDO', 'NOMBRE')"),
            {kRuc, kPeriod, doc});
        // Numbers restart for each worker, from 00000000 to 00000009, so a receipt is told apart
        // by the worker's document together with its number.
        for (int r = 0; r < 10; ++r)
            run(QStringLiteral("INSERT INTO F985RDDET (tip_doc_d, doc_id_d, periodo, formulario, "
                               "tip_retencion, tip_doc_ret, num_doc_ret, num_ser, num_rec, "
                               "fec_emi, mto_rec, por_rta, mto_rta, mto_ies) VALUES (6, ?, ?, "
                               "'0985', 'R', 6, ?, '0001', ?, '2018-01-05 00:00:00', 1000, 10, "
                               "100, 0)"),
                {kRuc, kPeriod, doc, QStringLiteral("%1").arg(r, 8, 10, QLatin1Char('0'))});
    }
    // 500 withholding and 500 perception vouchers with 5 payment vouchers each.
    for (const char* kind : {"RET", "PER"}) {
        // The kind picks the pair of tables, for example F985RETCAB and F985RETDET. Table names
        // cannot be bound as SQL parameters, so they are put into the text with arg() while the
        // values stay bound.
        const QString head = QStringLiteral("F985%1CAB").arg(QLatin1String(kind));
        const QString detail = QStringLiteral("F985%1DET").arg(QLatin1String(kind));
        const QString tr =
            QLatin1String(kind) == QLatin1String("RET") ? QStringLiteral("R") : QStringLiteral("P");
        for (int v = 0; v < 500; ++v) {
            // Shared by the head and its five payment rows, which ties them together. Both kinds
            // use the same 500 numbers, but in different tables.
            const QString num = QStringLiteral("%1").arg(v, 8, 10, QLatin1Char('0'));
            run(QStringLiteral("INSERT INTO %1 (tip_doc_d, doc_id_d, periodo, formulario, "
                               "tip_retencion, tip_doc_ret, num_doc_ret, num_serie_cr, num_cr, "
                               "fec_emision_cr, mto_imp_cr) VALUES (6, ?, ?, '0985', ?, 6, "
                               "'20131312955', '0001', ?, '2018-01-10 00:00:00', '30.00')")
                    .arg(head),
                {kRuc, kPeriod, tr, num});
            for (int p = 0; p < 5; ++p)
                run(QStringLiteral("INSERT INTO %1 (tip_doc_d, doc_id_d, periodo, formulario, "
                                   "tip_retencion, tip_doc_ret, num_doc_ret, num_serie_cr, "
                                   "num_cr, tip_cp, num_serie_cp, num_cp, fec_emision_cp, "
                                   "mto_imp_cp) VALUES (6, ?, ?, '0985', ?, 6, '20131312955', "
                                   "'0001', ?, 1, 'F001', ?, '2018-01-02 00:00:00', '100.00')")
                        .arg(detail),
                    {kRuc, kPeriod, tr, num, QString::number(p)});
        }
    }
    // 2,500 settlements.
    for (int s = 0; s < 2500; ++s)
        run(QStringLiteral("INSERT INTO F985RETLIQ (tip_doc_d, doc_id_d, periodo, formulario, "
                           "tip_retencion, tip_doc_ret, num_doc_ret, num_serie_cr, num_cr, tip_cp, "
                           "fec_emision_cr, mto_imp_cr) VALUES (6, ?, ?, '0985', 'R', 6, "
                           "'20100070970', '0001', ?, '04', '2018-01-05 00:00:00', '12.50')"),
            {kRuc, kPeriod, QString::number(s)});
    db.commit();
}

// The items of a written report as the reader takes them.
QList<reports::MarkupItem> itemsOf(const QString& path) {
    QList<reports::MarkupItem> items;
    const std::optional<QStringList> lines = platform::readTextLines(path);
    // Lines that do not parse as an item are dropped. The rest keep the file's order, which
    // drawPlain() needs because a page break applies to whatever follows it.
    for (const QString& line : *lines)
        if (const auto item = reports::parseMarkupLine(line)) items << *item;
    return items;
}

// Plain Qt drawing of the items on a PDF printer: one font for each size
// and weight, the texts and the four sides of each frame.
void drawPlain(const QList<reports::MarkupItem>& items, const QString& pdf) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // Puts the origin at the corner of the paper instead of at the printable margin.
    printer.setFullPage(true);
    QPainter painter(&printer);
    // Item coordinates are taken as 1/1440 inch. At 1200 dots per inch the scale is 0.833, so 1440
    // units cover 1200 dots, one inch.
    const double scale = printer.resolution() / 1440.0;
    painter.scale(scale, scale);
    QHash<int, QFont> fonts;
    using K = reports::MarkupItem::Kind;
    for (const reports::MarkupItem& item : items) {
        if (item.kind == K::PageBreak) {
            printer.newPage();
        } else if (item.kind == K::Frame) {
            painter.drawLine(item.x, item.y, item.x, item.y2);
            painter.drawLine(item.x2, item.y, item.x2, item.y2);
            painter.drawLine(item.x, item.y, item.x2, item.y);
            painter.drawLine(item.x, item.y2, item.x2, item.y2);
        } else if ((item.kind == K::Text || item.kind == K::Vertical) && item.size > 0) {
            // Packs size and weight into one number without clashes: size 10 gives 20 in regular
            // and 21 in bold.
            const int key = item.size * 2 + (item.bold ? 1 : 0);
            auto it = fonts.find(key);
            if (it == fonts.end()) {
                QFont font(reports::kReportFont);
                font.setBold(item.bold);
                // A point is 20 units of 1/1440 inch, so size 8 becomes 160 units. The painter's
                // scale then brings it to the printer's resolution.
                font.setPixelSize(item.size * 20);
                it = fonts.insert(key, font);
            }
            painter.setFont(*it);
            // drawText() places the baseline, while y is treated as the top of the text, hence the
            // added font height: y = 1000 at size 10 draws at 1200. Vertical text goes one
            // character at a time, 190 units apart whatever the size.
            if (item.kind == K::Text)
                painter.drawText(QPointF(item.x, item.y + item.size * 20), item.text);
            else
                for (int i = 0; i < item.text.size(); ++i)
                    painter.drawText(QPointF(item.x, item.y + i * 190 + item.size * 20),
                                     QString(item.text[i]));
        }
    }
}

// The printout written and rendered to PDF (goal: under 1 s), against
// plain Qt drawing the same items to PDF.
void BM_PrintoutWrittenAndRendered(benchmark::State& state) {
    // Declared before the database, so it is destroyed after it and the file is closed before its
    // directory is removed.
    QTemporaryDir dir;
    auto db = platform::Database::create(dir.filePath(QStringLiteral("host.db")));
    fill(*db);
    goBaseDatos = db.get();
    gsFormulario = QStringLiteral("0985");
    gsDirRpt = dir.path();
    gsRuc = kRuc;
    gsPeriodo = kPeriod;
    gsRazonSocial = QStringLiteral("EMPRESA DEMO SAC");
    gbEnviadas = false;
    printout::installPrintoutReport();
    printout::gChoice.optImp = 2;
    printout::gChoice.ChkAnexo.fill(true);
    printout::CargarCasillas(kPeriod);
    CargaTiposDoc();
    qputenv("KORVA_PRINT_PDF", dir.filePath(QStringLiteral("printout.pdf")).toLocal8Bit());
    int sheets = 0;
    bool ok = true;
    double writing = 0;
    // One full pass: write the report, then render it. Each call stands to the left of && ok, so
    // it still runs after an earlier failure, and one failure keeps ok false to the end.
    auto printOnce = [&] {
        gsArchivoRep = dir.filePath(QStringLiteral("printout.prn"));
        giReporte = 2;
        gsDestino = QStringLiteral("ARCHIVO");
        writing += benchfloor::seconds([&] { ok = ImprimirReporte(QString()) && ok; });
        sheets = giPagina + 1;
        ok = reports::printReportFile(gsArchivoRep) && ok;
    };
    // An untimed pass that leaves the report file which itemsOf() reads below.
    printOnce();
    // Drops the untimed pass from the sum. Otherwise four passes would be divided by three
    // iterations, and 300 ms each would show as 400.
    writing = 0;
    // Parsed once here, so the plain drawing is timed without reading the file.
    const QList<reports::MarkupItem> items = itemsOf(dir.filePath(QStringLiteral("printout.prn")));
    const QString plainPdf = dir.filePath(QStringLiteral("plain.pdf"));
    benchfloor::againstFloor(state, printOnce, [&] { drawPlain(items, plainPdf); });
    if (!ok) state.SkipWithError("the printout failed");
    // Seconds turned into milliseconds and averaged over the iterations. This is the writing share
    // of the benchmark's time, which covers rendering too.
    state.counters["written_ms"] =
        benchmark::Counter(writing * 1000, benchmark::Counter::kAvgIterations);
    state.counters["sheets"] = sheets;
    state.counters["items"] = items.size();
    // The global only borrows the database, which is destroyed when this function returns.
    goBaseDatos = nullptr;
}
// Manual time is required because againstFloor() reports only the program's side through
// SetIterationTime(). The loop's own clock would also count the plain drawing.
BENCHMARK(BM_PrintoutWrittenAndRendered)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // Must be set before QApplication is constructed, since that is when Qt chooses its platform
    // plugin. It lets the program run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt is shown only the program name, so the command line flags reach benchmark::Initialize()
    // untouched.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
