// The declaration form's window over a host installation made in code, with
// the parameter rows the updater writes: a new declaration is typed as a
// user types it.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "core/globals.h"
#include "core/status_panels.h"
#include "declaration/ui/frm619.h"
#include "host/host_rows.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "shell/form_subsystems.h"
#include "tests/core/core_fixture.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/updated_install.h"
#include "updater/updater.h"

namespace declaration::testing {

class WindowTest : public CoreDbTest {
public:
    void SetUp() override {
        // The host's rows, the detail tables and the parameter rows the
        // updater writes, made once for all the tests of the program.
        setUpDatabase("updated installation", testsupport::fillUpdatedInstallation);
        gsSysUser = host::defaultSysUser();
        core::installStatusPanels(&panels);
        platform::setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        gsVersion = QStringLiteral("5.7");
        gbHistorico = false;
        gbRecuperar = false;
        gsCorrel.clear();
        giModo = 1;
    }
    void TearDown() override {
        core::installStatusPanels(nullptr);
        CoreDbTest::TearDown();
    }

    // The form loaded and shown at the size of the screen it is tried on,
    // with the subsystems' windows the program registers.
    std::unique_ptr<Frm619> open() {
        auto form = std::make_unique<Frm619>(nullptr, &db(), shell::installFormSubsystems);
        EXPECT_TRUE(form->load());
        form->resize(1400, 1000);
        form->show();
        // The tests read the widgets, not their pixels: the form is painted
        // once as it shows, and not again at each change (a whole form
        // painted offscreen for every key and tab).
        form->setUpdatesEnabled(false);
        return form;
    }

    // A new declaration of a taxpayer (the demo taxpayer unless told): the
    // period typed "MMYYYY" into its mask and the regime chosen. The checks
    // of leaving the identification tab are left out.
    std::unique_ptr<Frm619> newDeclaration(const QString& mmyyyy, int regime = renta::General,
                                           const QString& ruc = QStringLiteral("20501234568")) {
        auto form = open();
        QComboBox* cmb = form->cmbRuc();
        const int index = cmb->findText(ruc, Qt::MatchStartsWith);
        EXPECT_GE(index, 0);
        cmb->setCurrentIndex(index);
        emit cmb->activated(index);
        QLineEdit* period = form->mkePeriodo();
        period->setFocus();
        period->setCursorPosition(0);
        QTest::keyClicks(period, mmyyyy);
        EXPECT_EQ(gsPeriodo, mmyyyy.right(4) + mmyyyy.left(2));
        form->options(form->model().answers.optRenta)[regime]->click();
        form->model().hooks.ValIdent = nullptr;
        form->model().hooks.ValPreguntas = nullptr;
        return form;
    }

    // Grabar from the identification tab, then Salir.
    static void saveAndClose(Frm619& form) {
        enter(form, 0);
        form.cmdGrabar()->click();
        form.model().state.bModificado = false;
        form.cmdSalir()->click();
    }

    // Modificar on a taxpayer's saved declaration of a period (YYYYMM).
    std::unique_ptr<Frm619> reopen(const QString& periodo,
                                   const QString& ruc = QStringLiteral("20501234568")) {
        giModo = 2;
        gsRuc = ruc;
        gsPeriodo = periodo;
        return open();
    }

    // The saved declaration of a period sent as it stands (its copy 001 in
    // the history tables) and opened in the view of a sent declaration.
    std::unique_ptr<Frm619> openSent(const QString& periodo) {
        insert(QStringLiteral("INSERT INTO HCAB (tip_doc_d, doc_id_d, periodo, formulario, semana, "
                              "correl, estado) SELECT tip_doc_d, doc_id_d, periodo, formulario, "
                              "semana, '001', 1 FROM CAB WHERE periodo=?"),
               {periodo});
        insert(QStringLiteral("INSERT INTO HDET (tip_doc_d, doc_id_d, periodo, formulario, semana, "
                              "correl, casilla, i_valor, estado) SELECT tip_doc_d, doc_id_d, "
                              "periodo, formulario, semana, '001', casilla, i_valor, estado FROM "
                              "DET WHERE periodo=?"),
               {periodo});
        gbHistorico = true;
        gsCorrel = QStringLiteral("001");
        return reopen(periodo);
    }

    // Answers a question of the form by a click on its option.
    static void answer(Frm619& form, OptionGroup& group, int index) {
        form.options(group)[index - group.first()]->click();
    }

    // A tab brought to the front, its layout done.
    static void enter(Frm619& form, int tab, int subTab = -1) {
        form.tabs1()->setCurrentIndex(tab);
        if (subTab >= 0) form.tabs2()->setCurrentIndex(subTab);
        QApplication::processEvents();
    }

    testsupport::ScriptedMessages messages;
    core::MemoryStatusPanels panels;
};

}  // namespace declaration::testing
