// A declaration that passes every check (an existing General-regime
// declaration paid in cash), a recording window port, fake lookups and
// detail lists, and a temporary install folder for Mens.txt. Each test
// breaks what it checks.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/globals.h"
#include "core/status_panels.h"
#include "declaration/validation/validation.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/text.h"
#include "tests/declaration/model_fixture.h"
#include "tests/support/scripted_messages.h"

namespace declaration::testing {

// Keeps the window calls as text in the order they arrive, so tests can compare them with plain
// strings and no window is opened.
class ValidationPort : public FormPort {
public:
    // Entries look like "focus 340", "tab SSTab1 2" or "modal FrmConsist". Hourglass and clipboard
    // calls are not recorded.
    QStringList calls;
    void focusBox(int box) override { calls << QStringLiteral("focus %1").arg(box); }
    void focusControl(Control c) override {
        calls << QStringLiteral("focus ") + focusName(c);
    }
    void selectTab(TabStrip strip, int tab) override {
        calls << QStringLiteral("tab %1 %2")
                     .arg(strip == TabStrip::SSTab1 ? "SSTab1" : "SSTab2")
                     .arg(tab);
    }
    void setHourglass(bool) override {}
    void clearClipboard() override {}
    // Returns at once with a null string, so a run that opens a window goes on without waiting for
    // a user.
    QString showModal(ModalWindow w, int) override {
        calls << QStringLiteral("modal ") + modalWindowName(w);
        return {};
    }
    // Counts entries containing "modal " with its space: "focus 100" followed by "modal
    // FrmConsist" gives 1.
    int modals() const { return static_cast<int>(calls.filter(QStringLiteral("modal ")).size()); }
};

// Stands in for the database. By default no declaration exists, and there are no agreement texts,
// coefficients or assistants.
class ValidationLookups : public DeclarationLookups {
public:
    bool exists = false;
    bool throws = false;
    QStringList asked;  // "ruc periodo formulario"
    QList<AssistantRow> rows;
    std::optional<QString> agreementText(const QString&) override { return std::nullopt; }
    QList<CoefRow> coefficientRows(const QString&, const QString&, const QString&, bool,
                                   const QString&) override {
        return {};
    }
    QList<AssistantRow> assistantRows() override { return rows; }
    bool declarationExists(const QString& ruc, const QString& periodo,
                           const QString& formulario) override {
        // Logged before the throw, so a lookup that fails still shows up in asked.
        asked << ruc + u' ' + periodo + u' ' + formulario;
        // Checked before exists, so with both flags set the error wins.
        if (throws) throw platform::DbError(3078, QStringLiteral("No se encuentra la tabla CAB"));
        return exists;
    }
};

// The detail lists' checks of the working rows.
struct FakeLists {
    bool zeroR = false, zeroP = false;
    // True by default so that the clean declaration passes; false makes ValGrillaRec fail.
    bool receiptsInPeriod = true;
    // Only suministros gets the "0"; grillaAnt and tasaAnt start as null strings.
    QString grillaAnt, tasaAnt, suministros = QStringLiteral("0");
    // The hooks capture this, not copies of the fields. Later changes to a field take effect at
    // the next call, and this object must stay in place for as long as the model may call them.
    void install(DeclarationModel& m) {
        m.hooks.MontoCero = [this](const QString& t) {
            // Any text other than "P" is answered from zeroR.
            return t == QLatin1String("P") ? zeroP : zeroR;
        };
        m.hooks.ValGrillaRec = [this] { return receiptsInPeriod; };
        m.hooks.ValGrillaAnt = [this] { return grillaAnt; };
        m.hooks.ValTasaAnt = [this] { return tasaAnt; };
        m.hooks.NumSuministros = [this] { return suministros; };
    }
};

class ValidationTest : public ::testing::Test {
protected:
    ValidationTest() {
        resetGlobals(QStringLiteral("201802"));
        // A fixed moment keeps results from depending on the day the tests are run.
        platform::setNow(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
        core::installStatusPanels(&panels);
        gsSysPath = dir.path() + u'/';
        gsArchivoRep.clear();
        gaMensajesRep.clear();
        gsTopeRecibo = QStringLiteral("1500");
        giModo = 2;
        model.caption = QStringLiteral("Formulario 0985");
        validation = installValidationHooks(model, &port, &lookups);
        lists.install(model);
        clean();
    }
    ~ValidationTest() override {
        // The constructor registered the address of panels. This body runs before the members are
        // destroyed, so the pointer is withdrawn while panels still exists.
        core::installStatusPanels(nullptr);
        platform::setNow(QDateTime());
    }

    // Boxes are written as a saved declaration's load writes them: no
    // formulas run, so each test sees exactly the boxes it sets.
    void set(int box, const char* text) {
        // The flag must be up before setText and down after it. It is set to false, not restored,
        // so calling this during a load would end the loading state.
        model.state.bCargando = true;
        model.setText(box, QString::fromUtf8(text));
        model.state.bCargando = false;
    }
    void period(const char* p) {
        gsPeriodo = QLatin1String(p);
        const QString s = gsPeriodo;
        // Keeps the period control in step with gsPeriodo: "201802" becomes "02/2018". Change the
        // period through this method so that the two do not disagree.
        model.controls.setText(QStringLiteral("MkePeriodo"), s.mid(4, 2) + u'/' + s.left(4));
    }

    // Sets only the answers, controls and boxes it names; it does not empty other boxes a test has
    // filled.
    void clean() {
        Answers& a = model.answers;
        a.OptRectifica.choose(No);
        a.optRenta.choose(renta::General);
        for (OptionGroup* g : {&a.optArroz, &a.optDl885, &a.optGra, &a.optAdqArroz, &a.optTercera,
                               &a.optExonerado, &a.optClientes, &a.optProveedor, &a.optCopAgra})
            g->choose(No);
        model.controls.setText(QStringLiteral("CmbRuc"), QStringLiteral("20100066603 EMPRESA"));
        model.controls.setText(QStringLiteral("TxtNumRuc"), QStringLiteral("20100066603"));
        period("201802");
        model.state.dTopeMax125 = 1e12;
        model.state.dTopeMin125 = 0;
        set(100, "1,000");
        set(189, "0");
        set(301, "5,000");
        set(307, "0");
        model.FormaDePagoMXR.TipoPago = QStringLiteral("E");
    }

    bool validar() {
        // Makes modals() count the latest run only. Message boxes are not cleared here, so a test
        // that runs twice must clear messages itself.
        port.calls.clear();
        return model.hooks.ValidaTodo(QStringLiteral("0"));
    }
    // Mode "2" is the silent one: the result is the return value alone, with no file, box or
    // window.
    bool grabar() { return model.hooks.ValidaTodo(QStringLiteral("2")); }
    // Built from gsSysPath on each call, so it follows a test that moves the folder.
    QString mensPath() const { return gsSysPath + QStringLiteral("Mens.txt"); }
    QByteArray mensBytes() const {
        QFile f(mensPath());
        // The marker keeps a file that cannot be opened distinct from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The messages of Mens.txt (a record may hold a bare LF).
    QStringList lines() const {
        // Splitting on the full CRLF keeps a record with a bare LF in one piece.
        QStringList out = platform::fromCp1252(mensBytes()).split(QStringLiteral("\r\n"));
        // Each record ends in CRLF, so the split leaves an empty last piece: "A\r\nB\r\n" gives A,
        // B and "". An empty file gives one empty piece and so an empty list. A missing file also
        // ends as an empty list; use mensBytes() to tell them apart.
        out.removeLast();
        return out;
    }
    // Validar's messages.
    QStringList report() {
        validar();
        return lines();
    }

    QTemporaryDir dir;
    core::MemoryStatusPanels panels;
    testsupport::ScriptedMessages messages;
    ValidationPort port;
    ValidationLookups lookups;
    FakeLists lists;
    // Declared after port, lookups and lists, whose addresses it or its hooks hold: members are
    // built in this order and destroyed in reverse, so the model goes before them.
    DeclarationModel model{&port, &lookups};
    std::shared_ptr<Validation> validation;
};

}  // namespace declaration::testing
