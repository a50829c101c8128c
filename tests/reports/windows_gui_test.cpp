/*
 * Drives the page range dialog and the listing window as a user does, with keys, pastes and
 * clicks, and checks messages, previews, PDFs, the SPOOL table and the report folder. Both
 * fixtures build on ListingTest and its database and folder. Previews are modal, so a
 * PreviewCloser has to be alive before a click that opens one; it notes the pages and closes the
 * window, which lets the click return. The windows share the declarant, period, list kind and
 * range flag through globals, so the fixtures set these around each test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "core/globals.h"
#include "core/ui/filtered_edit.h"
#include "platform/text.h"
#include "reports/report_state.h"
#include "reports/ui/frm_impxpag.h"
#include "reports/ui/frm_preview.h"
#include "reports/ui/frm_rep_ret_per.h"
#include "tests/core/held_at_statement.h"
#include "tests/reports/listing_fixture.h"
#include "tests/support/keyboard_walk.h"
#include "tests/support/paste_routes.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/statement_fault.h"

using reports::FrmImpxPag;
using reports::FrmPreview;
using reports::FrmRepRetPer;

namespace {

// Closes every preview that opens, noting its pages' first texts.
class PreviewCloser {
public:
    // Looks for an open preview every 10 ms. The timer keeps running inside the modal window's own
    // event loop, which is what allows it to close that window.
    PreviewCloser() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The cast gives null when no modal window is open or when it is of another type; such
            // windows are left alone.
            auto* viewer = qobject_cast<FrmPreview*>(QApplication::activeModalWidget());
            if (!viewer) return;
            QStringList pages;
            for (int i = 0; i < viewer->pageCount(); ++i) {
                QString first;
                for (const auto& item : viewer->page(i)->items())
                    if (item.kind == reports::MarkupItem::Kind::Text && first.isEmpty())
                        first = item.text;
                pages << first;
            }
            // Noted before closing, so the entry is there once the click that opened the preview
            // returns.
            shown << pages;
            viewer->close();
        });
        timer_.start();
    }
    // One entry per preview, in the order they opened; a page without text has an empty string in
    // its place.
    QList<QStringList> shown;

private:
    QTimer timer_;
};

// Sends prints to the given path until it is destroyed. The path may lie in a folder that does not
// exist, for prints that are meant to fail.
struct PdfSetting {
    QString path;
    explicit PdfSetting(const QString& p) : path(p) { qputenv("KORVA_PRINT_PDF", p.toLocal8Bit()); }
    ~PdfSetting() { qunsetenv("KORVA_PRINT_PDF"); }
    int pages() const {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {path});
        p.waitForFinished(30000);
        const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                           .match(QString::fromUtf8(p.readAllStandardOutput()));
        // Gives -1 when pdfinfo finds no readable PDF, so a print that wrote nothing is not taken
        // for one with zero pages.
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
};

}  // namespace

class RangeDialog : public ListingTest {
protected:
    // Writes a report of five sheets numbered 0 to 4 with the texts PAGE1 to PAGE5, so typing page
    // 2 in the dialog must show PAGE2. The dialog then gets the file's name, its title and the
    // page count.
    void SetUp() override {
        ListingTest::SetUp();
        QStringList lines{QStringLiteral("<!nHojas!>5<!/nHojas!>")};
        for (int s = 0; s < 5; ++s) {
            if (s) lines << QStringLiteral("pNuevaHoja");
            lines << QStringLiteral("pPos|100|100|PAGE%1|False|8|%2|").arg(s + 1).arg(s);
        }
        ASSERT_TRUE(platform::writeTextLines(folder_->file(QStringLiteral("r.prn")), lines));
        gbPorPaginas = true;
        dialog_ = std::make_unique<FrmImpxPag>();
        dialog_->tag = QStringLiteral("r.prn");
        dialog_->setWindowTitle(QStringLiteral("Impresión por páginas"));
        dialog_->txtTotPaginas->setText(QStringLiteral("5"));
        dialog_->txtPagHasta->setText(QStringLiteral("5"));
    }
    // The dialog goes before the base class takes down what it set up, and the global flag is
    // cleared for later tests.
    void TearDown() override {
        dialog_.reset();
        gbPorPaginas = false;
        ListingTest::TearDown();
    }
    std::unique_ptr<FrmImpxPag> dialog_;
};

TEST_F(RangeDialog, StartsWithPageOneAndTakesDigitsPointAndBlankOnly) {
    FrmImpxPag fresh;
    EXPECT_EQ(fresh.txtPagDesde->text(), QStringLiteral("1"));
    EXPECT_EQ(fresh.txtPagHasta->text(), QStringLiteral("1"));
    dialog_->txtPagDesde->clear();
    // The digits, the point and the blank pass; "a", "x" and "-" are dropped one by one, which
    // leaves "1.5 ".
    QTest::keyClicks(dialog_->txtPagDesde, QStringLiteral("1a.5 x-"));
    EXPECT_EQ(dialog_->txtPagDesde->text(), QStringLiteral("1.5 "));
    // The Return key must not add a character to the text.
    QTest::keyClick(dialog_->txtPagDesde, Qt::Key_Return);
    EXPECT_EQ(dialog_->txtPagDesde->text(), QStringLiteral("1.5 "));
}

// A page pasted, dropped or composed passes the same rule as typed keys:
// "5x" would otherwise preview from page 5 what the user never typed.
TEST_F(RangeDialog, APastedPageTakesOnlyWhatTheKeysTake) {
    using testsupport::Paste;
    for (Paste route : testsupport::pasteRoutes()) {
        SCOPED_TRACE(testsupport::routeName(route));
        // Emptied for each route, so that text left by the one before cannot pass for pasted text.
        testsupport::emptyField(dialog_->txtPagDesde);
        // A route that cannot deliver its text to this field is passed over.
        if (!testsupport::paste(dialog_->txtPagDesde, route, QStringLiteral("5x"))) continue;
        // A paste is taken whole or refused whole: "5x" leaves the field empty and is not cut down
        // to "5".
        EXPECT_EQ(dialog_->txtPagDesde->text(), QString());
        testsupport::paste(dialog_->txtPagDesde, route, QStringLiteral("12"));
        EXPECT_EQ(dialog_->txtPagDesde->text(), QStringLiteral("12"));
    }
    // Two fields, the start and the end page, must carry the filter. If one lost it, the check
    // after this would have less to look at and could still find nothing.
    EXPECT_EQ(testsupport::filteredFields(dialog_.get()).size(), 2);
    EXPECT_EQ(testsupport::pastesUnlikeTyping(dialog_.get(), QStringLiteral("3a 4.")) +
                  testsupport::pastesUnlikeTyping(dialog_.get()),
              QStringList());
}

// A keyboard user types a range as 5, Tab, 7: Tab and Shift+Tab move the
// focus and type nothing.
TEST_F(RangeDialog, TabAndShiftTabMoveBetweenTheRangeFields) {
    dialog_->show();
    // Keyboard focus belongs to the active window, so the hasFocus() checks need the dialog shown
    // and active.
    QApplication::setActiveWindow(dialog_.get());
    dialog_->txtPagDesde->setFocus();
    // With the old "1" selected, typing 5 replaces it instead of making "15" or "51".
    dialog_->txtPagDesde->selectAll();
    QTest::keyClick(dialog_->txtPagDesde, Qt::Key_5);
    QTest::keyClick(dialog_->txtPagDesde, Qt::Key_Tab);
    ASSERT_TRUE(dialog_->txtPagHasta->hasFocus());
    QTest::keyClick(dialog_->txtPagHasta, Qt::Key_7);
    EXPECT_EQ(dialog_->txtPagDesde->text(), QStringLiteral("5"));
    EXPECT_EQ(dialog_->txtPagHasta->text(), QStringLiteral("7"));
    QTest::keyClick(dialog_->txtPagHasta, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(dialog_->txtPagDesde->hasFocus());
    EXPECT_EQ(dialog_->txtPagHasta->text(), QStringLiteral("7"));
    testsupport::ScriptedMessages boxes;
    PreviewCloser closer;
    // The range 5 to 7 goes past the report's five pages, so page 5 alone is shown.
    dialog_->cmdPreliminar->click();
    ASSERT_EQ(closer.shown.size(), 1);
    EXPECT_EQ(closer.shown[0], QStringList{QStringLiteral("PAGE5")});
}

TEST_F(RangeDialog, NoticeLinesFitAndThePageCountSitsInTheirGap) {
    const auto* notice = dialog_->findChild<QLabel*>(QStringLiteral("Text1"));
    ASSERT_NE(notice, nullptr);
    const QFontMetrics metrics(notice->font());
    for (const QString& line : notice->text().split(QLatin1Char('\n')))
        EXPECT_LE(metrics.horizontalAdvance(line), notice->width()) << line.toStdString();
    const QRect count = dialog_->txtTotPaginas->geometry();
    // The count must start after "El reporte generado contiene" and end before "páginas". Both
    // limits are measured with the label's own font, so they follow a change of font or text.
    EXPECT_GE(count.left(), notice->x() + metrics.horizontalAdvance(
                                              QStringLiteral("El reporte generado contiene")));
    EXPECT_LE(count.right(), notice->x() + metrics.horizontalAdvance(notice->text().section(
                                               QStringLiteral("páginas"), 0, 0)));
}

TEST_F(RangeDialog, RefusesBadPagesWithTheirMessages) {
    struct Case {
        QString desde, hasta, message;
    };
    // A lone blank counts as no entry. "." is an entry without digits and gets the same answer as
    // "0". The last case has two valid pages in the wrong order.
    const QList<Case> cases{
        {"", "5", "Ingrese página de inicio."},
        {" ", "5", "Ingrese página de inicio."},
        {"0", "5", "Página inicial debe ser a partir de 1."},
        {".", "5", "Página inicial debe ser a partir de 1."},
        {"2", " ", "Ingrese página de Fin."},
        {"3", "2", "La página final no puede ser menor que la página inicial."},
    };
    for (const Case& c : cases) {
        testsupport::ScriptedMessages boxes;
        // No preview should open here. If one did, the closer would note it and close it, so the
        // check below fails and the test does not hang.
        PreviewCloser closer;
        dialog_->txtPagDesde->setText(c.desde);
        dialog_->txtPagHasta->setText(c.hasta);
        dialog_->cmdPreliminar->click();
        ASSERT_EQ(boxes.count(), 1) << c.desde.toStdString();
        EXPECT_EQ(boxes.last().prompt, c.message);
        EXPECT_EQ(boxes.last().title, QStringLiteral("Impresión por páginas"));
        EXPECT_EQ(boxes.last().icon(), platform::vbCritical);
        EXPECT_TRUE(closer.shown.isEmpty());
    }
}

TEST_F(RangeDialog, PreviewsTheRoundedRangeAndStaysOpen) {
    struct Case {
        QString desde, hasta;
        QStringList pages;
    };
    // Halves round to the even number: "1.5" and "2.5" both become 2, which leaves one page.
    // Rounding halves up would give 2 to 3. An end page of 99999 stops at the last page there is.
    const QList<Case> cases{{"1.5", "2.5", {"PAGE2"}},
                            {"2", "2", {"PAGE2"}},
                            {"2", "3", {"PAGE2", "PAGE3"}},
                            {"4", "99999", {"PAGE4", "PAGE5"}}};
    // The same dialog serves all four cases, so it must still work after a preview has been
    // closed.
    for (const Case& c : cases) {
        testsupport::ScriptedMessages boxes;
        PreviewCloser closer;
        dialog_->txtPagDesde->setText(c.desde);
        dialog_->txtPagHasta->setText(c.hasta);
        dialog_->cmdPreliminar->click();
        ASSERT_EQ(closer.shown.size(), 1);
        EXPECT_EQ(closer.shown[0], c.pages);
        EXPECT_EQ(boxes.count(), 0);
    }
}

TEST_F(RangeDialog, CancelSwitchesTheRangeOffForADirectPrint) {
    testsupport::ScriptedMessages boxes;
    PdfSetting pdf(folder_->file(QStringLiteral("out.pdf")));
    // Cancel has to clear the global flag. If it stayed set, the direct print below would follow
    // the range and not print all five sheets.
    dialog_->cmdCancelar->click();
    EXPECT_FALSE(gbPorPaginas);
    EXPECT_TRUE(reports::printReportFile(folder_->file(QStringLiteral("r.prn"))));
    EXPECT_EQ(pdf.pages(), 5);
}

// Sets up two declarants, of which the first has a declaration with three withholding rows and one
// perception row. Tests build a FrmRepRetPer on this data and reach the rows by choosing a
// declarant and typing a period.
class ListingWindow : public ListingTest {
protected:
    void SetUp() override {
        ListingTest::SetUp();
        // Type 01 is offered for both kinds of listing and type 03 for perceptions only. The
        // withholding window therefore counts one type and shows the bare code 3 in its grid.
        addVoucherType("01", "FACTURA DE VENTA", true, true);
        addVoucherType("03", "BOLETA DE VENTA", false, true);
        insert("INSERT INTO CONT (Tip_doc_d, Doc_id_d, Nombre, Usuario) VALUES (6, ?, ?, 'ana')",
               {gsRuc, gsRazonSocial});
        insert(
            "INSERT INTO CONT (Tip_doc_d, Doc_id_d, Nombre, Usuario) VALUES (6, '20999999990', "
            "'OTRA', 'ana')");
        // The declaration belongs to the first declarant alone, so choosing the second lists
        // nothing.
        insert(
            "INSERT INTO CAB (tip_doc_d, doc_id_d, periodo, formulario) VALUES (6, ?, ?, '0985')",
            {gsRuc, gsPeriodo});
        addCertificate("R", "20500000009", "0001", "00000010", "2005-01-10", "300");
        addVoucher("R", "20500000009", "0001", "00000010", 1, "0002", "123", "2005-01-05", "2500");
        addVoucher("R", "20500000009", "0001", "00000010", 3, "0002", "124", "2005-01-06",
                   "-150.5");
        // The third withholding voucher has amount zero, to show how the grid formats it.
        addVoucher("R", "20500000009", "0001", "00000010", 1, "0002", "125", "2005-01-07", "0");
        addCertificate("P", "20500000009", "0001", "00000020", "2005-01-10", "20");
        addVoucher("P", "20500000009", "0001", "00000020", 3, "0002", "200", "2005-01-05", "1000");
        // Set after the inserts, which bind the real value. The window has to replace the stale
        // one when it opens.
        gsRuc = QStringLiteral("stale");
        gsPeriodo = QStringLiteral("200501");
    }
    // Chooses the declarant and types the period, as a user does.
    void choose(FrmRepRetPer& w, int taxpayer, const QString& period) {
        // The declarant comes first, because a period completed without one brings up a message
        // and lists nothing.
        w.CmbRuc->setCurrentIndex(taxpayer);
        w.MkePeriodo->setFocus();
        // The field has an input mask and takes keys at the cursor, so typing must begin at its
        // first position. The period is typed month first: "012005" becomes "200501" in gsPeriodo.
        w.MkePeriodo->setCursorPosition(0);
        QTest::keyClicks(w.MkePeriodo, period);
    }
    // Opens a new snapshot each time, so the count includes rows added since the last call.
    int spoolRows() {
        return platform::Recordset::openSnapshot(db(), "SELECT * FROM SPOOL").recordCount();
    }
    QStringList reportFiles() {
        return QDir(folder_->path()).entryList({"*.prn", "*.PRN"}, QDir::Files);
    }
};

// Every caption is whole: the grid's heads (bold, as a selected row shows
// them) from the first opening, the buttons and the chosen taxpayer.
TEST_F(ListingWindow, CaptionsAndTheTaxpayerShowWhole) {
    for (const auto kind : {FrmRepRetPer::Kind::Percepciones, FrmRepRetPer::Kind::Retenciones}) {
        FrmRepRetPer w(kind);
        w.show();
        const QHeaderView* header = w.dbgrepper->horizontalHeader();
        for (int c = 0; c < header->count(); ++c)
            if (!header->isSectionHidden(c))
                EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c))
                    << w.dbgrepper->model()->headerData(c, Qt::Horizontal).toString().toStdString();
        for (QPushButton* b : w.findChildren<QPushButton*>())
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        ASSERT_GT(w.CmbRuc->count(), 0);
        // The text of each declarant must leave 40 pixels of the box's width free, and this is
        // checked for every item, not just the current one.
        for (int i = 0; i < w.CmbRuc->count(); ++i)
            EXPECT_LE(w.CmbRuc->fontMetrics().horizontalAdvance(w.CmbRuc->itemText(i)) + 40,
                      w.CmbRuc->width())
                << w.CmbRuc->itemText(i).toStdString();
        const QRect period = w.MkePeriodo->geometry();
        EXPECT_FALSE(period.intersects(w.CmbRuc->geometry()));
    }
}

TEST_F(ListingWindow, StartsEmptyAndEachButtonSaysSo) {
    testsupport::ScriptedMessages boxes;
    FrmRepRetPer w(FrmRepRetPer::Kind::Retenciones);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Retenciones de IGV"));
    // Opening the window clears the stale declarant that SetUp left in the global.
    EXPECT_TRUE(gsRuc.isEmpty());
    EXPECT_EQ(gsTipoLista, QStringLiteral("R"));
    EXPECT_EQ(gdNumLineas, 1);  // one voucher type offered for withholdings
    EXPECT_EQ(w.rowCount(), 0);
    EXPECT_EQ(w.Label5->text(), QStringLiteral("0 Registros"));
    EXPECT_EQ(w.CmbRuc->count(), 2);
    // Three buttons, three messages: the texts below are compared in the order of these clicks.
    w.cmdPreliminar->click();
    w.cmdImprimir->click();
    w.cmdSpool->click();
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.shown()[0].prompt, QStringLiteral("No existen registros para visualizar"));
    EXPECT_EQ(boxes.shown()[1].prompt, QStringLiteral("No existen registros para imprimir"));
    EXPECT_EQ(boxes.shown()[2].prompt, QStringLiteral("No hay registros para imprimir"));
    for (const auto& b : boxes.shown()) {
        EXPECT_EQ(b.title, QStringLiteral("Retenciones de IGV"));
        EXPECT_EQ(b.icon(), platform::vbInformation);
    }
    EXPECT_EQ(spoolRows(), 0);
    EXPECT_TRUE(reportFiles().isEmpty());
}

// A pasted period fills the mask whole by the keys' rule or not at all:
// "ab/2024" would otherwise be taken as "__/2024".
TEST_F(ListingWindow, APastedPeriodFillsTheMaskWholeOrNotAtAll) {
    testsupport::ScriptedMessages boxes;
    FrmRepRetPer w(FrmRepRetPer::Kind::Retenciones);
    w.show();
    QApplication::setActiveWindow(&w);
    // A declarant is chosen first, so that a period filled by the checks below is not answered
    // with the message about a missing one.
    w.CmbRuc->setCurrentIndex(0);
    EXPECT_EQ(testsupport::pastesUnlikeTyping(&w), QStringList());
    EXPECT_EQ(testsupport::otherDigitsTaken(&w), QStringList());
}

TEST_F(ListingWindow, PeriodEntryChecksAndLists) {
    testsupport::ScriptedMessages boxes;
    FrmRepRetPer w(FrmRepRetPer::Kind::Retenciones);
    // A period typed before a taxpayer is chosen.
    w.MkePeriodo->setFocus();
    // Five of the six digits leave the period incomplete. gsPeriodo then holds "XXXXXX", and no
    // check or message comes before the sixth digit.
    QTest::keyClicks(w.MkePeriodo, QStringLiteral("01200"));
    EXPECT_EQ(gsPeriodo, QStringLiteral("XXXXXX"));
    EXPECT_EQ(boxes.count(), 0);
    QTest::keyClicks(w.MkePeriodo, QStringLiteral("5"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, QStringLiteral("¡Debe seleccionar un Contribuyente!"));
    // Choosing the taxpayer then lists the period last accepted: none.
    w.CmbRuc->setCurrentIndex(0);
    EXPECT_EQ(w.rowCount(), 0);
    struct Case {
        QString typed;
        bool refused;
    };
    // Month 13 and month 00 are refused. Month 01 of year 0000 passes the check and simply finds
    // no rows.
    for (const Case& c : {Case{"132005", true}, Case{"002005", true}, Case{"010000", false}}) {
        boxes.clear();
        w.MkePeriodo->clear();
        w.MkePeriodo->setCursorPosition(0);
        QTest::keyClicks(w.MkePeriodo, c.typed);
        EXPECT_EQ(boxes.count(), c.refused ? 1 : 0) << c.typed.toStdString();
        if (c.refused)
            EXPECT_EQ(boxes.last().prompt, QStringLiteral("¡El período tributario no es Válido!"));
        EXPECT_EQ(w.rowCount(), 0);
    }
    w.MkePeriodo->clear();
    w.MkePeriodo->setCursorPosition(0);
    QTest::keyClicks(w.MkePeriodo, QStringLiteral("012005"));
    // Typed as month and year, stored as year and month. The declarant's number is now in gsRuc
    // too, in place of the empty value from the opening.
    EXPECT_EQ(gsPeriodo, QStringLiteral("200501"));
    EXPECT_EQ(gsRuc, QStringLiteral("20100000001"));
    ASSERT_EQ(w.rowCount(), 3);
    EXPECT_EQ(w.Label5->text(), QStringLiteral("3 Registros"));
    // Another taxpayer is listed for the same period without a lookup.
    w.CmbRuc->setCurrentIndex(1);
    // The number must change with the choice alone, without typing the period again; this
    // declarant has no declaration, so the grid empties.
    EXPECT_EQ(gsRuc, QStringLiteral("20999999990"));
    EXPECT_EQ(w.rowCount(), 0);
}

// The listings and the page range: Tab leaves the listing's grid, Enter
// presses every button.
TEST_F(ListingWindow, TheKeyboardLeavesTheGridAndPressesEveryButton) {
    const auto check = [](QWidget& w) {
        EXPECT_THAT(testsupport::keyboardFaults(&w), ::testing::IsEmpty())
            << w.windowTitle().toStdString();
    };
    for (auto kind : {FrmRepRetPer::Kind::Retenciones, FrmRepRetPer::Kind::Percepciones}) {
        FrmRepRetPer w(kind);
        // The grid needs rows here, as an empty one would not show whether Tab moves between cells
        // or leaves it.
        choose(w, 0, QStringLiteral("012005"));
        EXPECT_GT(w.rowCount(), 0);
        check(w);
    }
    FrmImpxPag range;
    check(range);
    // The taxpayer list takes no moving keys, but Tab leaves it.
    FrmRepRetPer w(FrmRepRetPer::Kind::Retenciones);
    w.show();
    QApplication::setActiveWindow(&w);
    w.CmbRuc->setFocus();
    QTest::keyClick(w.CmbRuc, Qt::Key_Tab);
    EXPECT_TRUE(w.MkePeriodo->hasFocus());
    QTest::keyClick(w.MkePeriodo, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(w.CmbRuc->hasFocus());
    // Backtab from the list must lead out of it as well, so the focus is not trapped in either
    // direction.
    QTest::keyClick(w.CmbRuc, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(w.CmbRuc->hasFocus());
}

TEST_F(ListingWindow, TheGridShowsTheListingColumns) {
    FrmRepRetPer w(FrmRepRetPer::Kind::Retenciones);
    choose(w, 0, QStringLiteral("012005"));
    ASSERT_EQ(w.rowCount(), 3);
    // The rows of one certificate come in no set order: find them by number.
    QHash<QString, int> row;
    // Column 7 holds the voucher number, which differs in the three rows. The certificate's own
    // columns can be read from row 0, since all three rows belong to the same certificate.
    for (int r = 0; r < 3; ++r) row[w.cellText(r, 7)] = r;
    EXPECT_EQ(w.cellText(0, 0), QStringLiteral("20500000009"));
    EXPECT_EQ(w.cellText(0, 3), QStringLiteral("10/01/2005"));
    EXPECT_EQ(w.cellText(0, 4), QStringLiteral("300"));
    EXPECT_EQ(w.cellText(row["123"], 5).trimmed(), QStringLiteral("FACTURA DE VENTA"));
    EXPECT_EQ(w.cellText(row["124"], 5), QStringLiteral("3"));  // not offered for withholdings
    EXPECT_EQ(w.cellText(row["124"], 8), QStringLiteral("06/01/2005"));
    // Amounts above zero have thousands separators and two decimals. Negative ones lose the sign
    // and stand in brackets, and zero is bracketed as well: "(0.00)".
    EXPECT_EQ(w.cellText(row["123"], 9), QStringLiteral("2,500.00"));
    EXPECT_EQ(w.cellText(row["124"], 9), QStringLiteral("(150.50)"));
    EXPECT_EQ(w.cellText(row["125"], 9), QStringLiteral("(0.00)"));
}

TEST_F(ListingWindow, PreviewsKeepTheirSpoolRowsAndFiles) {
    testsupport::ScriptedMessages boxes;
    PreviewCloser closer;
    FrmRepRetPer w(FrmRepRetPer::Kind::Retenciones);
    choose(w, 0, QStringLiteral("012005"));
    w.cmdPreliminar->click();
    // The second preview must take the next number and leave the first file and its SPOOL row in
    // place.
    w.cmdPreliminar->click();
    EXPECT_EQ(closer.shown.size(), 2);
    EXPECT_EQ(spoolRows(), 2);
    EXPECT_EQ(reportFiles(), (QStringList{"00000001.PRN", "00000002.PRN"}));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ListingWindow, ADirectPrintLeavesNoFile) {
    FrmRepRetPer w(FrmRepRetPer::Kind::Percepciones);
    choose(w, 0, QStringLiteral("012005"));
    ASSERT_EQ(w.rowCount(), 1);
    {
        // The block ends the message script and the PDF path together, so the failing print below
        // starts with its own.
        testsupport::ScriptedMessages boxes;
        PdfSetting pdf(folder_->file(QStringLiteral("out.pdf")));
        w.cmdImprimir->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().prompt, QStringLiteral("Impresión OK"));
        EXPECT_EQ(boxes.last().title, QStringLiteral("Percepciones de IGV"));
        EXPECT_EQ(pdf.pages(), 1);
    }
    {
        // A print that fails is not reported as done; the file still goes.
        testsupport::ScriptedMessages boxes;
        PdfSetting pdf(folder_->file(QStringLiteral("no/such/out.pdf")));
        w.cmdImprimir->click();
        ASSERT_EQ(boxes.count(), 1);
        // The PDF is first written under its name with ".new", so that is the path the message
        // gives.
        EXPECT_EQ(boxes.last().prompt,
                  QStringLiteral("Error Técnico : ( 76) No se ha encontrado la ruta de acceso: ") +
                      pdf.path + QStringLiteral(".new"));
    }
    // Checked after both prints: neither the one that worked nor the one that failed may leave a
    // report file or a SPOOL row.
    EXPECT_TRUE(reportFiles().isEmpty());
    EXPECT_EQ(spoolRows(), 0);
}

TEST_F(ListingWindow, SpoolSendsWithoutShowingAndTheGridKeepsItsRow) {
    testsupport::ScriptedMessages boxes;
    FrmRepRetPer w(FrmRepRetPer::Kind::Retenciones);
    choose(w, 0, QStringLiteral("012005"));
    // The report and the grid use the same recordset, goRsReporte. Writing the listing moves
    // through its rows, so the position must be brought back to row 2 afterwards.
    w.dbgrepper->selectRow(2);
    w.cmdSpool->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt,
              QStringLiteral("Se envió el reporte al Administrador de Reportes. Ver opción "
                             "UTILITARIOS del Mixarel"));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Mensaje"));
    const auto spool = platform::Recordset::openSnapshot(db(), "SELECT * FROM SPOOL");
    EXPECT_EQ(spool.text("CodRep"), QStringLiteral("IGV014"));
    EXPECT_EQ(reportFiles(), QStringList{"00000001.PRN"});
    EXPECT_EQ(w.dbgrepper->currentIndex().row(), 2);
    EXPECT_EQ(goRsReporte->absolutePosition(), 2);
    // A report that fails shows its error, not the spool message.
    boxes.clear();
    QFile::remove(folder_->file("00000001.PRN"));
    // With the report folder missing the file cannot be created, which gives error 76 in place of
    // the message about the sending.
    gsDirRpt = folder_->file(QStringLiteral("missing"));
    w.cmdSpool->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().prompt.startsWith(QStringLiteral("Error Técnico : ( 76) ")));
}

// Each action of the listing window, stopped while it waits for another
// program (at its first statement that waits and at the next) or meeting a
// statement that fails (its first and its third): one message, the
// given-up text for a stop, one notice; the window not shown or shown
// whole, its fields, its grid and the declaration in hand as they were, and
// nothing registered in the spool.
TEST_F(ListingWindow, AStoppedWaitOrAFaultGivesEachActionUpWithOneMessage) {
    testsupport::ScriptedMessages boxes;
    PreviewCloser closer;
    using Window = std::unique_ptr<FrmRepRetPer>;
    // Splits an action into its preparation, run undisturbed, and the step that is stopped or made
    // to fail. Both take the pointer itself, because the first action creates the window.
    struct Action {
        const char* name;
        std::function<void(Window&)> before;  // not part of the action
        std::function<void(Window&)> act;
        // False for an action that waits at no further statement once it has the database; a stop
        // planned for its second wait then finds nothing to stop.
        bool waitsAfterItsFirst;
    };
    const Action actions[] = {
        {"the load", [](Window&) {},
         [](Window& w) { w = std::make_unique<FrmRepRetPer>(FrmRepRetPer::Kind::Retenciones); },
         true},
        {"a taxpayer chosen",
         [](Window& w) { w = std::make_unique<FrmRepRetPer>(FrmRepRetPer::Kind::Retenciones); },
         [](Window& w) { w->CmbRuc->setCurrentIndex(0); }, true},
        {"the period's last key",
         [this](Window& w) {
             w = std::make_unique<FrmRepRetPer>(FrmRepRetPer::Kind::Retenciones);
             // Five digits prepare the field, and the sixth, which starts the check and the
             // listing, is the action.
             choose(*w, 0, QStringLiteral("01200"));
         },
         [](Window& w) { QTest::keyClicks(w->MkePeriodo, QStringLiteral("5")); }, true},
        {"Preliminar",
         [this](Window& w) {
             w = std::make_unique<FrmRepRetPer>(FrmRepRetPer::Kind::Retenciones);
             choose(*w, 0, QStringLiteral("012005"));
         },
         [](Window& w) { w->cmdPreliminar->click(); }, false},
    };
    // The first three entries are the globals; the window's own follow if there is one. Before the
    // load there is no window, so the list has just three entries.
    auto state = [](const Window& w) {
        QStringList s{gsRuc, gsPeriodo, gsTipoLista};
        if (w)
            s << QString::number(w->loaded()) << w->CmbRuc->currentText() << w->MkePeriodo->text()
              << QString::number(w->rowCount()) << w->Label5->text();
        return s;
    };
    for (const Action& a : actions) {
        for (const bool stop : {false, true}) {
            // For a stop, k counts the statements that wait; for a fault, it counts statements
            // run. Four actions with two values each way make 16 runs.
            for (const int k : stop ? std::vector<int>{1, 2} : std::vector<int>{1, 3}) {
                SCOPED_TRACE(std::string(a.name) + (stop ? " stopped at " : " failing at ") +
                             std::to_string(k));
                // Reset for every run, since the window of the run before has changed these
                // globals.
                gsRuc = QStringLiteral("stale");
                gsPeriodo = QStringLiteral("200501");
                gsTipoLista.clear();
                Window w;
                a.before(w);
                const QStringList before = state(w);
                const int rows = spoolRows();
                // Drops messages from the preparation, so the count below belongs to the action.
                boxes.clear();
                coretest::StoppingUser user;
                bool met = false;
                if (stop) {
                    // The block releases the database before the checks below read it, so met has
                    // to be taken while other still exists.
                    coretest::HoldAtStatement other(db().handle(), dbPath(), k);
                    a.act(w);
                    met = other.held();
                } else {
                    testsupport::StatementFault fault(db().handle(), k);
                    a.act(w);
                    met = fault.fired();
                }
                // The fault was set for a statement the action never reached, so it went through
                // and must have said nothing.
                if (!stop && !met) {
                    // An action of fewer statements.
                    EXPECT_EQ(boxes.count(), 0);
                    continue;
                }
                // Preliminar with k = 2 runs to its end: its one wait is at the start. It is the
                // run that adds a SPOOL row and shows a preview.
                if (stop && k > 1 && !a.waitsAfterItsFirst) {
                    // Nothing of it waits once it has the database.
                    EXPECT_FALSE(met);
                    EXPECT_EQ(user.notices, 0);
                    EXPECT_EQ(boxes.count(), 0);
                    EXPECT_EQ(spoolRows(), rows + 1);
                    continue;
                }
                ASSERT_TRUE(met);
                EXPECT_EQ(user.notices, stop ? 1 : 0);
                ASSERT_EQ(boxes.count(), 1);
                if (stop) EXPECT_EQ(boxes.last().prompt, platform::waitGivenUpText());
                // A load given up leaves a window that is not loaded, while before was taken
                // without a window. The first three entries, the globals, are what both lists have
                // in common.
                if (w && !w->loaded())
                    EXPECT_EQ(QStringList(state(w).mid(0, 3)), before);
                else
                    EXPECT_EQ(state(w), before);
                EXPECT_EQ(spoolRows(), rows);
                // A transaction left open by the action given up would go on into the statements
                // run after it.
                EXPECT_FALSE(db().inTransaction());
            }
        }
    }
    EXPECT_EQ(closer.shown.size(), 1) << "only the Preliminar that went through";
}
