// Users, taxpayers, message texts and the spool.
#include <QSet>
#include <QThread>
#include <atomic>

#include "core/funciones_generales.h"
#include "core/globals.h"
#include "core/modgen00.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "platform/recordset.h"
#include "platform/workgroup.h"
#include "tests/core/core_fixture.h"
#include "tests/support/scripted_messages.h"

using namespace platform;

// Runs the user, taxpayer, message and spool services against a test database and compares their
// results with rows the tests insert themselves. The services take the current user from the
// global gsSysUser, so changing it, or that user's CLAVES row, changes what they answer. Query
// services return SQL with its parameters, which numbersOf runs to see the rows and their order.
// The message tests read the boxes shown through scripted answers, and the last test registers
// spool files from two threads to check that numbering holds between connections.
class ServiceTablesTest : public CoreDbTest {
protected:
    void addUser(const QString& user, const QString& tipo) {
        insert("INSERT INTO CLAVES (Usuario, Nombre, Tipo) VALUES (?, ?, ?)", {user, user, tipo});
    }
    // The document type is fixed at 6, the type that the list is expected to show; a row of
    // another type has to be inserted by hand.
    void addTaxpayer(const QString& number, const QString& name, const QString& user) {
        insert(
            "INSERT INTO CONT (Tip_doc_d, Doc_id_d, Tipo_Ingreso, Nombre, Usuario) "
            "VALUES (6, ?, 1, ?, ?)",
            {number, name, user});
    }
    // The document-type row of the RUC: length 11 at 46-47, length kind
    // at 130.
    void addRucRow(const QString& lengthKind) {
        // Counted from 1, padding the name to 45 characters puts "11" at 46-47, and padding the
        // whole to 129 puts the length kind at 130. A shift of one character would make the
        // service read the wrong piece.
        QString f = QString("REGISTRO UNICO DE CONTRIBUYENTE").leftJustified(45, ' ') + "11";
        f = f.leftJustified(129, ' ') + lengthKind;
        addParam("044", "6", f);
    }
    // Keeps the rows in the order the query gives them, so that comparing the list checks the sort
    // as well as the selection.
    QStringList numbersOf(const SqlQuery& q) {
        QStringList out;
        for (Recordset rs = Recordset::openSnapshot(db(), q.sql, q.params); !rs.eof();
             rs.moveNext()) {
            out << rs.value("Doc_id_d").toString();
        }
        return out;
    }
    // The user is 'x', not the one RegistraSpool writes, so a number continued from these rows
    // shows that numbering does not depend on the user.
    void addSpoolRow(const QString& codRep, const QString& secuencia, const QString& archivo) {
        insert(
            "INSERT INTO SPOOL (CodRep, Secuencia, Archivo, Usuario, tip_doc_d, Doc_id_d) "
            "VALUES (?, ?, ?, 'x', 6, '20100066603')",
            {codRep, secuencia, archivo});
    }
};

TEST_F(ServiceTablesTest, UserTypeMatchesTheNameWithoutRegardToCase) {
    EXPECT_EQ(TipoUsuario(), "1");  // no row
    addUser("ANA", "0");
    gsSysUser = "ana";
    EXPECT_EQ(TipoUsuario(), "0");
    gsSysUser = "o'brien";  // a quote is a value, not SQL
    EXPECT_EQ(TipoUsuario(), "1");
}

TEST_F(ServiceTablesTest, TaxpayerListByUserTypeAndLengthRule) {
    addTaxpayer("20100066603", "ACME SA", "ana");
    addTaxpayer("10456789", "PEREZ JUAN", "ana");
    addTaxpayer("20500000001", "OTRA SAC", "luis");
    // Belongs to the same user as the rows expected, so only its document type can keep it out of
    // the lists below.
    insert(
        "INSERT INTO CONT (Tip_doc_d, Doc_id_d, Tipo_Ingreso, Nombre, Usuario) "
        "VALUES (1, '44556677', 1, 'DNI', 'ana')");

    // No 044/6 row: no length condition; a user without a CLAVES row sees
    // only his own taxpayers, in document order.
    SqlQuery q = ConsultaContribuyentes("0985");
    EXPECT_FALSE(q.sql.contains("len("));
    // The order is that of text, not of numbers: "10456789" comes before "20100066603" by its
    // first character.
    EXPECT_EQ(numbersOf(q), QStringList({"10456789", "20100066603"}));

    // A row that demands exactly 11 characters: the engine's len(trim())
    // gives the same rows here (a number with blanks around still counts 11).
    addRucRow("1");
    // With its blanks the number is 13 characters long and 11 once trimmed, so it passes only if
    // the length is taken after trimming. The 8 characters of 10456789 now leave it out.
    insert("UPDATE CONT SET Doc_id_d = ' 20100066603 ' WHERE Doc_id_d = '20100066603'");
    q = ConsultaContribuyentes("0985");
    EXPECT_TRUE(q.sql.contains(" AND len(trim(Doc_id_d))=11 "));
    EXPECT_EQ(numbersOf(q), QStringList({" 20100066603 "}));

    // Type "0" sees every taxpayer of type 6.
    addUser("ana", "0");
    // The length rule still applies to a user of type "0": 10456789 stays out. The leading blank
    // sorts before any digit, so that number comes first.
    EXPECT_EQ(numbersOf(ConsultaContribuyentes("0985")),
              QStringList({" 20100066603 ", "20500000001"}));
}

TEST_F(ServiceTablesTest, TaxpayerItemsPutTheNameAtFourteen) {
    addTaxpayer("20100066603", "ACME SA", "ana");
    addTaxpayer("10456789", "PEREZ JUAN", "ana");
    const QStringList items = taxpayerItems();
    ASSERT_EQ(items.size(), 2);
    // The number is filled with blanks to 13 characters: 8 digits take 5 blanks and 11 digits take
    // 2. Code that cuts the name from the item relies on index 13.
    EXPECT_EQ(items[0], "10456789     PEREZ JUAN");
    EXPECT_EQ(items[1], "20100066603  ACME SA");
    EXPECT_EQ(items[1].mid(13), "ACME SA");
    // The text of the query is also left in the global gsSql.
    EXPECT_TRUE(gsSql.contains("FROM CONT"));
}

TEST_F(ServiceTablesTest, MessageTextsByCode) {
    insert("INSERT INTO ERROR VALUES ('0010', 'Uno')");
    insert("INSERT INTO ERROR VALUES ('0151', 'Declaración validada |  sin errores ')");
    insert("INSERT INTO ERROR VALUES ('0200', NULL)");
    insert("INSERT INTO ERROR VALUES ('0201', '')");
    // The number 10 finds the row '0010', so it is widened to four digits before the search;
    // messageText below does no such thing with its code.
    EXPECT_EQ(DescripcionError(10), "Uno");
    EXPECT_EQ(DescripcionError(11), "");

    EXPECT_EQ(messageText("0151"), "Declaración validada \r\nsin errores");
    // A NULL text and an empty one are told apart: the row with NULL has its own message, while
    // the row with an empty text reads as if the code did not exist.
    EXPECT_EQ(messageText("0200"), "*** Mensaje sin contenido ***");
    const QString notFound =
        "*** ERROR. No se encontro código para Mensaje. *** \r\n*** Verifique la tabla t99gphlp "
        "***";
    EXPECT_EQ(messageText("0201"), notFound);
    EXPECT_EQ(messageText("10"), notFound);  // the code is sought unchanged

    testsupport::ScriptedMessages boxes;
    EXPECT_EQ(MuestraMensaje("ER", "0010"), vbOK);
    EXPECT_EQ(boxes.last().prompt, "Uno\r\n\n");
    EXPECT_EQ(boxes.last().title, " Error ");
    EXPECT_EQ(boxes.last().icon(), vbCritical);
    EXPECT_EQ(MuestraMensaje("ME", "0010"), vbOK);
    EXPECT_EQ(boxes.last().title, " Mensaje ");
    EXPECT_EQ(boxes.last().icon(), vbInformation);
    // Set before the call, since MuestraMensaje returns only once its box has been answered.
    boxes.answer(vbNo);
    EXPECT_EQ(MuestraMensaje("PR", "0010"), vbNo);
    EXPECT_EQ(boxes.last().prompt, "Uno\r\n\n¿ Desea continuar ?");
    EXPECT_EQ(boxes.last().title, " Confirmar ");
    EXPECT_EQ(boxes.last().buttons(), vbYesNo);
    EXPECT_EQ(boxes.last().defaultResult(), vbYes);
    // An unknown kind returns 0 and shows nothing: the count stays at the three boxes of ER, ME
    // and PR.
    EXPECT_EQ(MuestraMensaje("XX", "0010"), 0);
    EXPECT_EQ(boxes.count(), 3);
}

// The pieces of a message lose their blanks only.
TEST_F(ServiceTablesTest, MessagePiecesLoseTheirBlanksOnly) {
    insert("INSERT INTO ERROR (CodError, DescError) VALUES ('0300', ?)",
           {QString("  Uno\t | Dos  ")});
    EXPECT_EQ(messageText("0300"), QString("Uno\t \r\nDos"));
}

TEST_F(ServiceTablesTest, SpoolNumbering) {
    // Fixes the clock so that the stored Fecha can be compared to the second.
    platform::setNow(QDateTime(QDate(2021, 3, 5), QTime(10, 20, 30)));
    EXPECT_EQ(RegistraSpool("IGV010", 6, "20100066603"), "00000001.PRN");
    Recordset rs = Recordset::openSnapshot(db(), "SELECT * FROM SPOOL");
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.value("Secuencia").toString(), "000001");
    EXPECT_EQ(rs.value("Usuario").toString(), "ana");
    EXPECT_EQ(rs.value("Doc_id_d").toString(), "20100066603");
    EXPECT_EQ(rs.value("Fecha").toDateTime(), QDateTime(QDate(2021, 3, 5), QTime(10, 20, 30)));

    // File numbers run over the whole spool: the text maximum of the first
    // eight characters, as the original engine took it.
    addSpoolRow("IGV018", "000007", "00000041.PRN");
    // The highest sequence (9) and the highest file number (41) sit in different rows, so the next
    // registration must take each maximum by itself: sequence 10 and file 42.
    addSpoolRow("IGV018", "000009", "00000009.PRN");
    // The text maximum is also the numeric one only while the names are filled with zeros to eight
    // digits.
    EXPECT_EQ(db().scalar("SELECT max(substr(Archivo,1,8)) FROM SPOOL").toString(), "00000041");
    EXPECT_EQ(RegistraSpool("IGV018", 6, "20100066603"), "00000042.PRN");
    EXPECT_EQ(db().scalar("SELECT Secuencia FROM SPOOL WHERE Archivo='00000042.PRN'").toString(),
              "000010");
    // A code registered for the first time starts its sequence at 1.
    EXPECT_EQ(RegistraSpool("IGV011", 6, "20100066603"), "00000043.PRN");
    EXPECT_EQ(db().scalar("SELECT Secuencia FROM SPOOL WHERE Archivo='00000043.PRN'").toString(),
              "000001");
}

TEST_F(ServiceTablesTest, TwoProgramsRegisteringAtOnceNeverShareAFileName) {
    const QString mdw = dir_.filePath("Halvex.MDW");
    ASSERT_TRUE(writeWorkgroup(mdw, "USUARIO1", "CLAVE123"));
    constexpr int kEach = 100;
    QStringList names[2];
    std::atomic<int> failures{0};
    std::atomic<int> ready{0};
    auto run = [&](int k) {
        try {
            // Each thread opens its own connection, as two separate programs would.
            auto own = Database::open(dbPath(), mdw, "USUARIO1", "CLAVE123");
            // Both start registering at the same moment.
            ++ready;
            while (ready.load() < 2) QThread::yieldCurrentThread();
            for (int i = 0; i < kEach; ++i) {
                names[k] << RegistraSpool(*own, "p" + QString::number(k), "IGV010", 6,
                                          "20100066603");
            }
        } catch (...) {
            // An exception that left the thread's function would end the whole test program, so it
            // is counted and checked after both threads finish.
            ++failures;
        }
    };
    QThread* a = QThread::create(run, 0);
    QThread* b = QThread::create(run, 1);
    a->start();
    b->start();
    a->wait();
    b->wait();
    delete a;
    delete b;
    EXPECT_EQ(failures.load(), 0);
    // A set drops repeats, so it reaches 200 names only if no name was given twice.
    QSet<QString> all;
    for (const QStringList& l : names) {
        for (const QString& n : l) all.insert(n);
    }
    EXPECT_EQ(all.size(), 2 * kEach);
    EXPECT_TRUE(all.contains("00000200.PRN"));
    // Both threads register the same code, so they share one sequence, which ends at 200.
    EXPECT_EQ(db().scalar("SELECT max(Secuencia) FROM SPOOL").toString(), "000200");
}
