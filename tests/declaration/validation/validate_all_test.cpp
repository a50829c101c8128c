// ValidaTodo: its modes, the concept flags, the order of the rule groups
// and the message file.
#include "tests/declaration/validation/validation_fixture.h"
#include "tests/support/planted.h"

namespace declaration::testing {
namespace {

using platform::vbCritical;
using platform::vbExclamation;

// Starts from the passing declaration the fixture builds, so the messages a test expects come only
// from what that test breaks.
class ValidateAllTest : public ValidationTest {
protected:
    // One failure in each rule group, in the order the groups run.
    void breakEveryGroup() {
        set(100, "");                           // IGV, first part
        model.answers.optIvap.choose(Si);       // IVAP (box 340 empty)
        set(301, "");                           // income tax, first part
        // This one answer yields two messages that are not adjacent: 190 comes early, while 385
        // appears only after the fourth-category message.
        model.answers.optIev.choose(Si);        // IEV (190, then 385 empty)
        set(189, "");                           // IGV, second part
        set(307, "");                           // income tax, second part
        set(379, "100");                        // fourth category (375 empty)
        gbEstGanMarzo = true;                   // income statement unanswered
        // The fixture's clean declaration has "E" here; emptying it is what brings up "Ingrese la
        // Forma de pago".
        model.FormaDePagoMXR.TipoPago.clear();  // payment form
        set(320, "1");                          // from 200801: 320 with 547
        set(547, "1");
    }
};

TEST_F(ValidateAllTest, CleanDeclarationLeavesAnEmptyFileAndSaysSo) {
    EXPECT_TRUE(validar());
    // An empty array also proves the file was created, because mensBytes() returns "<missing>"
    // when it cannot be opened.
    EXPECT_EQ(mensBytes(), QByteArray());
    EXPECT_EQ(gsArchivoRep, mensPath());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("La información de la declaración no presenta inconsistencias."));
    EXPECT_EQ(messages.last().style, vbExclamation);
    EXPECT_EQ(messages.last().title, QStringLiteral("Mensaje"));
    // With nothing to list, the result is told by the message box alone and FrmConsist is not
    // opened.
    EXPECT_EQ(port.modals(), 0);
    EXPECT_TRUE(grabar());
    EXPECT_EQ(model.state.iArcMens, 0);
}

TEST_F(ValidateAllTest, EveryGroupRunsInOrderWhenNotRectifying) {
    breakEveryGroup();
    EXPECT_FALSE(validar());
    // Ten breakages give eleven messages, since the IEV answer accounts for both 190 and 385. The
    // list is compared as a whole, so a moved group fails the test as surely as a lost one.
    const QStringList expected = {
        QStringLiteral("Ingrese la Casilla 100"),
        QStringLiteral("Ingrese la Casilla 340"),
        QStringLiteral("Ingrese la Casilla 301"),
        QStringLiteral("Ingrese la Casilla 190"),
        QStringLiteral("Ingrese la Casilla 189"),
        QStringLiteral("Ingrese la Casilla 307"),
        QStringLiteral("El importe a pagar de 4ta categoría  tiene un exceso "),
        QStringLiteral("Ingrese la Casilla 385"),
        QStringLiteral("Falta seleccionar la respuesta de Estado de Ganancias y Pérdidas"),
        QStringLiteral("Ingrese la Forma de pago"),
        QStringLiteral("No puede ingresar retenciones de 4ta para este período"),
    };
    EXPECT_EQ(lines(), expected);
    EXPECT_EQ(port.calls.filter(QStringLiteral("modal")), QStringList{"modal FrmConsist"});
    EXPECT_EQ(messages.count(), 0);
    // After a run that reports everything, gsMensaje holds the last message, not the first.
    EXPECT_EQ(gsMensaje, expected.last());
}

TEST_F(ValidateAllTest, OnlyTheTickedConceptAndTheUnguardedGroupsRunWhenRectifying) {
    breakEveryGroup();
    model.answers.OptRectifica.choose(Si);
    model.answers.chkConcepto.setTicked(4, true);  // IVAP
    // Of the eleven messages of a non-rectifying run, four remain: 340 from the ticked IVAP
    // concept, and three from groups that no concept tick controls. Boxes 100, 301, 190, 189, 307
    // and 385 and the fourth-category excess are still wrong but go unreported.
    EXPECT_EQ(report(), (QStringList{
                            QStringLiteral("Ingrese la Casilla 340"),
                            QStringLiteral("Falta seleccionar la respuesta de Estado de "
                                           "Ganancias y Pérdidas"),
                            QStringLiteral("Ingrese la Forma de pago"),
                            QStringLiteral("No puede ingresar retenciones de 4ta para este "
                                           "período"),
                        }));

    // Without the Renta tab the income-statement question is not checked.
    model.controls.setEnabled(tabName("SSTab1", 2), false);
    // The breakages are still in place and the file is rewritten, so the four messages above less
    // the income-statement one leave three.
    EXPECT_EQ(report().size(), 3);
}

TEST_F(ValidateAllTest, ChecksBeforeTheRulesComeFirstAndTheRunGoesOn) {
    model.answers.optArroz.clear();
    set(100, "");
    // Replaces the fixture's "1500" and causes the "Actualize su parametro de retenciones"
    // message. It is set after the rice answer and box 100 yet reported first, so the order comes
    // from ValidaTodo and not from the setup.
    gsTopeRecibo = QStringLiteral("-1");
    model.state.bConvenio = true;  // no agreement rate typed
    EXPECT_EQ(report(), (QStringList{
                            QStringLiteral("Actualize su parametro de retenciones"),
                            QStringLiteral("Indique si es productor agrario de arroz"),
                            QStringLiteral("Ingrese la tasa IGV de débito"),
                            QStringLiteral("Ingrese la Casilla 100"),
                        }));
    EXPECT_EQ(messages.count(), 0);  // report mode shows no box for them
}

TEST_F(ValidateAllTest, SecondRunReplacesTheFile) {
    set(100, "");
    set(189, "");
    set(307, "");
    EXPECT_EQ(report().size(), 3);
    set(100, "1,000");
    set(189, "0");
    // Boxes 100 and 189 are now filled and only 307 is left. Had the second run appended to the
    // file, four messages would be read back instead of one.
    EXPECT_EQ(report(), QStringList{QStringLiteral("Ingrese la Casilla 307")});
}

TEST_F(ValidateAllTest, SilentModeStopsAtTheFirstFailureAndLeavesTheFileAlone) {
    set(100, "");
    EXPECT_EQ(report().size(), 1);
    const QByteArray before = mensBytes();
    // A report run sets gsArchivoRep to the path of Mens.txt. This marker differs from that path,
    // so it shows whether the silent run changed the name, even where the file's bytes would be
    // the same.
    gsArchivoRep = QStringLiteral("other");

    set(189, "");
    messages.clear();
    // grabar() does not clear the recorded calls as validar() does, so the FrmConsist entry left
    // by the report above must go before modals() is checked for zero.
    port.calls.clear();
    int visited = 0;
    lists.install(model);
    // Must follow lists.install(), which assigns this same hook and would put the fake back in
    // place of the counter.
    model.hooks.ValGrillaRec = [&] {
        ++visited;
        return true;
    };
    EXPECT_FALSE(grabar());
    EXPECT_EQ(visited, 0);  // the fourth-category group never ran
    EXPECT_EQ(mensBytes(), before);
    EXPECT_EQ(gsArchivoRep, QStringLiteral("other"));
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(port.modals(), 0);
}

TEST_F(ValidateAllTest, SilentModeSkipsTheIdentificationAndQuestionChecks) {
    model.answers.optArroz.clear();
    gsTopeRecibo = QStringLiteral("-1");
    // Both conditions produce messages in report mode, yet here the run still returns true.
    EXPECT_TRUE(grabar());
}

TEST_F(ValidateAllTest, UnwritableFileIsReportedOnceAndTheMessagesStillShown) {
    // The "missing" subfolder is never created, so Mens.txt cannot be opened for writing under
    // this path.
    gsSysPath = dir.path() + QStringLiteral("/missing/");
    set(100, "");
    set(307, "");
    EXPECT_FALSE(validar());
    // The single box is about the failed write. The two box failures do not get boxes of their
    // own; they go to gaMensajesRep and the modal window.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().icon(), vbCritical);
    EXPECT_EQ(messages.last().title, QStringLiteral("Formulario 0985"));
    EXPECT_TRUE(messages.last().prompt.contains(gsSysPath + QStringLiteral("Mens.txt")));
    // When the file cannot be written, the messages are handed over in this list, in the same
    // order the file would have had.
    EXPECT_EQ(gaMensajesRep, (QStringList{QStringLiteral("Ingrese la Casilla 100"),
                                          QStringLiteral("Ingrese la Casilla 307")}));
    EXPECT_EQ(port.modals(), 1);

    // A later run that writes its file hands nothing over.
    gsSysPath = dir.path() + u'/';
    // Boxes 100 and 307 are still empty, so this run has messages too; the list ends up empty
    // because the file now holds them.
    validar();
    EXPECT_TRUE(gaMensajesRep.isEmpty());
}

// A link or a FIFO at the message file's name is refused at once like a
// file that cannot be written: nothing outside is touched, nothing waits.
TEST_F(ValidateAllTest, LinksAndFifosAtTheMessageFileAreRefusedWithoutWaiting) {
    using testsupport::Planted;
    gsSysPath = dir.path() + u'/';
    const QString name = gsSysPath + QStringLiteral("Mens.txt");
    set(100, "");
    for (const Planted::Kind kind : {Planted::Link, Planted::Fifo}) {
        SCOPED_TRACE(Planted::kindName(kind));
        Planted planted(kind, name, dir.path() + QStringLiteral("/victim.txt"));
        ASSERT_TRUE(planted.planted());
        // Cleared on each pass so that the count of one below belongs to the current kind alone.
        messages.clear();
        EXPECT_FALSE(validar());
        planted.writerDone();
        EXPECT_FALSE(planted.writerWaited());
        EXPECT_TRUE(planted.victimUntouched());
        ASSERT_EQ(messages.count(), 1);
        EXPECT_TRUE(messages.last().prompt.startsWith(
            QStringLiteral("No se pudo grabar el archivo de mensajes ") + name))
            << messages.last().prompt.toStdString();
        // The same fallback as for an unwritable folder. On the second pass a list that was added
        // to, not replaced, would hold two entries.
        EXPECT_EQ(gaMensajesRep, QStringList{QStringLiteral("Ingrese la Casilla 100")});
    }
}

TEST_F(ValidateAllTest, MessageFileMatchesTheGoldenBytes) {
    period("201702");
    model.answers.optCopAgra.choose(Si);  // "¿Declaración ..." (ñ-free, ¿ and ó)
    set(188, "1,000");                    // the deferral record, with its bare LF
    set(189, "400");
    model.answers.optClientes.choose(Si);  // "período"
    // The installed hooks read the fields of lists when they are called, so changing one here
    // works without installing them again.
    lists.receiptsInPeriod = false;        // "emisión", "más", "válida"
    messages.answer(platform::vbOK);
    validar();
    // KORVA_GOLDEN_DIR has to expand to a string literal, because it is joined to "/mens.txt" at
    // compile time.
    QFile golden(QStringLiteral(KORVA_GOLDEN_DIR "/mens.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // Raw bytes are compared instead of lines(), so the encoding of the accented letters, the CRLF
    // record ends and the bare LF inside a record all count.
    EXPECT_EQ(mensBytes(), golden.readAll());
}

}  // namespace
}  // namespace declaration::testing
