// The form's load by open mode and period, the period entry, the taxpayer
// choice, Salir and the unload.
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "core/modgen00.h"
#include "core/runtime_error.h"
#include "declaration/boxes/box_array.h"
#include "declaration/form/form_parts.h"
#include "declaration/load_save/persistence.h"
#include "platform/db.h"
#include "platform/messagebox.h"
#include "tests/declaration/form/form_fixture.h"
#include "tests/support/held_database.h"
#include "tests/support/statement_fault.h"
#include "tests/support/updated_install.h"
#include "updater/updater.h"

namespace declaration::testing {
namespace {

using core::StatusPanel;

TEST_F(FormTest, NewDeclarationStartsEmptyWithTheTaxpayerCombo) {
    bool filled = false;
    giModo = 1;
    gsPeriodo = QStringLiteral("202001");  // left over from the form before
    make();
    logic->fillTaxpayers = [&] { filled = true; };
    ASSERT_TRUE(logic->Form_Load());

    EXPECT_TRUE(filled);
    EXPECT_TRUE(gsPeriodo.isEmpty());
    EXPECT_EQ(ctl("lblNumTrab").caption, "Total de trabajadores : 0");
    EXPECT_EQ(model->FormaDePagoMXR.TipoPago, "X");
    EXPECT_EQ(panel(StatusPanel::Formulario), "0985");
    EXPECT_EQ(panel(StatusPanel::Periodo), "");
    EXPECT_EQ(panel(StatusPanel::Nombre), "");
    EXPECT_EQ(panel(StatusPanel::Documento), "");
    EXPECT_EQ(model->caption, "0985 MXR Zelmora - v 5.7");
    // The oldest layout until a period is typed.
    for (int n : {169, 102, 103, 126, 128, 162, 163}) EXPECT_FALSE(model->box(n).enabled) << n;
    EXPECT_EQ(model->box(107).background, Background::White);
    EXPECT_FALSE(ctl("Label24").visible);
    EXPECT_FALSE(ctl("Frame16").visible);
    EXPECT_TRUE(ctl("CmbRuc").visible);
    EXPECT_FALSE(ctl("TxtNumRuc").visible);
    EXPECT_FALSE(model->state.bModificado);
    EXPECT_TRUE(model->state.bFormCargado);
    EXPECT_EQ(messages.count(), 0);

    // Activation hands the focus to the combo while nothing changed.
    bool focused = false;
    logic->focusCmbRuc = [&] { focused = true; };
    logic->Form_Activate();
    EXPECT_TRUE(focused);
}

TEST_F(FormTest, WorkingTablesThatCannotBeEmptiedKeepTheFormClosed) {
    giModo = 1;
    make();
    logic->persistence.BorroTemporal = [] { throw platform::DbError(3008, "tabla en uso"); };
    EXPECT_FALSE(logic->Form_Load());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().icon(), platform::vbCritical);
    EXPECT_TRUE(messages.last().prompt.contains("tabla en uso"));
}

// A step of the load that fails on a value it reads is passed over; one
// whose statement the engine fails leaves the declaration unread and goes
// to the action's guard.
TEST_F(FormTest, AFailingStepOfTheLoadIsPassedOverOnlyForAValue) {
    giModo = 2;
    gsPeriodo = QStringLiteral("201005");
    gsRuc = QStringLiteral("20501234568");
    make();
    model->hooks.CargaTemporales = [] { throw core::RunTimeError(core::kErrTypeMismatch); };
    logic->persistence.CargarCab = [] { throw core::RunTimeError(core::kErrOverflow); };
    ASSERT_TRUE(logic->Form_Load());
    EXPECT_TRUE(model->state.bFormCargado);
    EXPECT_EQ(ctl("MkePeriodo").text, "05/2010");

    make();
    logic->persistence.CargarCab = [] { throw platform::DbError(3000, "CAB"); };
    EXPECT_THROW(logic->Form_Load(), platform::DbError);
}

TEST_F(FormTest, PartTypedPeriodAppliesOnlyTableC) {
    openNew();
    typePeriod(QStringLiteral("1_/____"));
    EXPECT_EQ(ctl("chkConcepto(2)").caption, "Retenciones de 4ta e IES");
    EXPECT_EQ(ctl("Frame20").caption, "Ley de promoción del Sector Agrario");
    EXPECT_TRUE(ctl("Frame20").visible);
    EXPECT_FALSE(ctl("fracopagra").enabled);
    EXPECT_TRUE(model->answers.optCopAgra.is(No));
    EXPECT_EQ(ctl("chkConcepto(1)").caption, "Renta (3ra-RER)");
    EXPECT_TRUE(model->state.bModificado);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_TRUE(gsPeriodo.isEmpty());
}

TEST_F(FormTest, PeriodRangeTaxpayerAndExistingDeclarationAreRefused) {
    struct Case {
        const char* period;
        bool taxpayer;
        bool exists;
        const char* message;  // nullptr: accepted
    };
    const Case cases[] = {
        {"01/1998", true, false, nullptr},
        {"12/2026", true, false, nullptr},
        {"12/1997", true, false, "¡El Periodo tributario no es válido!"},
        {"01/2027", true, false, "¡El Periodo tributario no es válido!"},
        {"05/2010", false, false, "¡Debe Seleccionar un Contribuyente!"},
        {"05/2010", true, true,
         "!El formulario que desea ingresar ya existe, elija la opción Modificar formularios o "
         "corrija el período!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        openNew();
        messages.clear();
        if (c.taxpayer) chooseTaxpayer(kTaxpayer);
        lookups.exists = c.exists;
        messages.clear();
        typePeriod(QString::fromUtf8(c.period));
        if (!c.message) {
            EXPECT_EQ(messages.count(), 0);
            EXPECT_EQ(gsPeriodo, periodOfMask(QString::fromUtf8(c.period)));
            EXPECT_EQ(panel(StatusPanel::Periodo), QString::fromUtf8(c.period));
        } else {
            ASSERT_EQ(messages.count(), 1);
            EXPECT_EQ(messages.last().prompt, QString::fromUtf8(c.message));
            EXPECT_EQ(messages.last().icon(), platform::vbCritical);
            EXPECT_EQ(messages.last().title, model->caption);
            EXPECT_TRUE(gsPeriodo.isEmpty());
            EXPECT_EQ(logic->tab1(), 0);
        }
        if (c.exists) EXPECT_EQ(panel(StatusPanel::Periodo), "05/2010");
        lookups.exists = false;
    }
}

TEST_F(FormTest, PeriodLaysTheFormOutByItsThresholds) {
    struct Case {
        const char* period;
        std::function<void(FormTest&)> before;
        std::function<void(FormTest&)> check;
    };
    auto proveedorSi = [](FormTest& t) { t.model->answers.optProveedor.setValue(Si, true); };
    const Case cases[] = {
        {"10/2002", proveedorSi, [](FormTest& t) { EXPECT_FALSE(t.model->box(168).enabled); }},
        {"11/2002", proveedorSi, [](FormTest& t) { EXPECT_TRUE(t.model->box(168).enabled); }},
        {"02/2020",
         {},
         [](FormTest& t) {
             EXPECT_TRUE(t.model->box(169).enabled);
             EXPECT_EQ(t.ctl("lblNum(96)").caption, "306");
             EXPECT_EQ(t.ctl("lblVentas(37)").caption, "Otros créditos permitidos por ley.");
         }},
        {"03/2020",
         {},
         [](FormTest& t) {
             EXPECT_FALSE(t.model->box(169).enabled);
             EXPECT_EQ(t.ctl("lblNum(96)").caption, "336");
             EXPECT_EQ(t.model->box(336).background, Background::Cyan);
         }},
        {"12/2012",
         {},
         [](FormTest& t) {
             EXPECT_FALSE(t.ctl("fracopagra").enabled);
             EXPECT_FALSE(t.model->answers.optCopAgra.answered());
         }},
        {"12/2016",
         {},
         [](FormTest& t) {
             EXPECT_TRUE(t.ctl("fracopagra").enabled);
             EXPECT_TRUE(t.model->answers.optCopAgra.enabled(Si));
         }},
        {"01/2017",
         {},
         [](FormTest& t) {
             EXPECT_FALSE(t.ctl("fracopagra").enabled);
             EXPECT_TRUE(t.model->answers.optCopAgra.is(No));
             EXPECT_FALSE(t.model->answers.optCopAgra.enabled(No));
             EXPECT_EQ(t.ctl("chkConcepto(1)").caption, "Renta (3ra-RER-RMT)");
         }},
        {"12/2004",
         {},
         [](FormTest& t) {
             for (int n : {542, 543, 545, 546, 551}) EXPECT_FALSE(t.model->box(n).enabled) << n;
             EXPECT_EQ(t.ctl("chkConcepto(2)").caption, "Retenciones de 4ta");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        openNew();
        chooseTaxpayer(kTaxpayer);
        if (c.before) c.before(*this);
        typePeriod(QString::fromUtf8(c.period));
        EXPECT_EQ(messages.count(), 0);
        c.check(*this);
        EXPECT_TRUE(model->state.bModificado);
    }
}

TEST_F(FormTest, LeavingThePeriodLoadsTheAgreementRates) {
    openNew();
    chooseTaxpayer(kTaxpayer);
    typePeriod(QStringLiteral("05/2010"));
    lookups.agreement = QStringLiteral("17.0000 15.0000");
    logic->MkePeriodo_LostFocus();
    EXPECT_TRUE(model->state.bConvenio);
    EXPECT_EQ(model->TxtTasaVen.text, "17.00");
    EXPECT_EQ(model->txtTasaCom.text, "15.00");
    EXPECT_TRUE(ctl("SSTab2.Tab(0)").visible);
    EXPECT_EQ(logic->tab2(), 0);
}

TEST_F(FormTest, TaxpayerChoiceSetsKeyNameAndAgreementTab) {
    openNew();
    lookups.agreement = QStringLiteral("17.0000 15.0000");
    chooseTaxpayer(kTaxpayer);
    EXPECT_EQ(gsRuc, "20501234568");
    EXPECT_EQ(ctl("TxtRazon").text, "COMERCIAL LOS ANDES S.A.C.");
    EXPECT_EQ(gsRazonSocial, "COMERCIAL LOS ANDES S.A.C.");
    EXPECT_EQ(panel(StatusPanel::Documento), "20501234568");
    EXPECT_EQ(panel(StatusPanel::Nombre), "COMERCIAL LOS ANDES S.A.C.");
    EXPECT_TRUE(model->state.bModificado);
    EXPECT_EQ(model->TxtTasaVen.text, "17.00");
    EXPECT_TRUE(ctl("SSTab2.Tab(0)").visible);
    EXPECT_EQ(logic->tab2(), 0);
    EXPECT_TRUE(port.calls.contains(
        QStringLiteral("focus control %1").arg(static_cast<int>(Control::MkePeriodo))));

    lookups.agreement.reset();
    chooseTaxpayer(QStringLiteral("20513456787  TRANSPORTES FRONTERA NORTE S.R.L."));
    EXPECT_FALSE(model->state.bConvenio);
    EXPECT_FALSE(ctl("SSTab2.Tab(0)").visible);
    EXPECT_EQ(logic->tab2(), 1);

    // Only F1 reaches the combo.
    for (int key : {37, 40, 46, 65, 13, 113, 112}) {
        int code = key;
        logic->CmbRuc_KeyDown(code, 0);
        EXPECT_EQ(code, key == 112 ? 112 : 0) << key;
    }
}

TEST_F(FormTest, SalirAsksOnlyAfterAChange) {
    openNew();
    logic->CmdCancelar_Click();
    EXPECT_TRUE(closed);
    EXPECT_EQ(messages.count(), 0);

    struct Case {
        int answer;
        bool closes;
        int saves;
    };
    for (const Case c : {Case{platform::vbCancel, false, 0}, Case{platform::vbNo, true, 0},
                         Case{platform::vbYes, false, 1}}) {
        SCOPED_TRACE(c.answer);
        openNew();
        closed = false;
        saves = 0;
        chooseTaxpayer(kTaxpayer);
        messages.clear();
        messages.answer(c.answer);
        logic->CmdCancelar_Click();
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().prompt,
                  "¿El formulario ha sido modificado, desea guardar los cambios?");
        EXPECT_EQ(messages.last().buttons(), platform::vbYesNoCancel);
        EXPECT_EQ(messages.last().icon(), platform::vbQuestion);
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(saves, c.saves);
        // The save closes the form itself (or a failing check keeps it).
        EXPECT_EQ(model->state.bSalirAlGrabar, c.answer != platform::vbCancel);
    }
}

// The end of a save on the debt tab puts the scroll bar the window shows
// back on its first position, with the maximum of the period.
TEST_F(FormTest, SaveOnTheDebtTabScrollsItBackToTheTop) {
    for (const platform::TableDef& t : updater::detailTables())
        if (!db().tableExists(t.name)) db().createTable(t);
    openSaved(QStringLiteral("200604"));
    DeclarationStore store(*model, db(), lookups, &port);
    logic->persistence.CmdGrabar_Click = [&store] { return store.CmdGrabar_Click(); };
    ASSERT_TRUE(ctl("vsVertical").visible);
    logic->selectTab(TabStrip::SSTab1, 7);
    logic->vsVertical_Change(3);
    ASSERT_EQ(logic->vsMax, 3);

    logic->CmdGrabar_Click();
    EXPECT_FALSE(model->state.bModificado);
    EXPECT_EQ(logic->vsValue, 1);
    EXPECT_EQ(logic->vsMax, 4);
    EXPECT_EQ(ctl("fraDeudaPropia").top.value_or(-1), 0);
    EXPECT_EQ(ctl("vsVertical").text, "1");
}

TEST_F(FormTest, UnloadEmptiesThePanelsAndThePeriod) {
    int reenabled = 0;
    FormLogic::chooserReenable() = [&] { ++reenabled; };
    openSaved(QStringLiteral("201304"));
    EXPECT_EQ(panel(StatusPanel::Nombre), "COMERCIAL LOS ANDES S.A.C.");
    logic->CmdCancelar_Click();
    EXPECT_TRUE(closed);
    EXPECT_EQ(reenabled, 1);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(panel(static_cast<StatusPanel>(p)), "") << p;
    EXPECT_TRUE(gsPeriodo.isEmpty());

    openNew();
    logic->Form_Unload();
    EXPECT_EQ(reenabled, 1);  // a new declaration leaves the chooser as it was
}

TEST_F(FormTest, ExisteRucLooksTheTrimmedNumberUp) {
    insert(
        QStringLiteral("INSERT INTO IDENT (TIP_DOC_D, DOC_ID_D, NOMBRE) VALUES "
                       "(6, '20501234568', 'ACME')"));
    openNew();
    for (const auto& [text, found] :
         {std::pair{"  20501234568 ", true}, {"20501234569", false}, {"2050' OR '1'='1", false}}) {
        model->controls.setText(QStringLiteral("TxtNumRuc"), QString::fromLatin1(text));
        EXPECT_EQ(logic->ExisteRUC(), found) << text;
    }
}

TEST_F(FormTest, SavedDeclarationShowsItsKeyFixed) {
    openSaved(QStringLiteral("201304"));
    EXPECT_FALSE(ctl("CmbRuc").visible);
    EXPECT_TRUE(ctl("TxtNumRuc").visible);
    EXPECT_FALSE(ctl("TxtNumRuc").enabled);
    EXPECT_EQ(ctl("TxtNumRuc").text, "20501234568");
    EXPECT_EQ(ctl("MkePeriodo").text, "04/2013");
    EXPECT_FALSE(ctl("MkePeriodo").enabled);
    EXPECT_EQ(ctl("TxtRazon").text, "COMERCIAL LOS ANDES S.A.C.");
    EXPECT_FALSE(model->state.bModificado);
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(FormTest, LoadLaysTheScreenOutByPeriod) {
    struct Case {
        const char* period;
        std::function<void(FormTest&)> check;
    };
    const Case cases[] = {
        {"200307",
         [](FormTest& t) {
             for (int n : {102, 126, 162}) EXPECT_FALSE(t.model->box(n).enabled) << n;
             EXPECT_EQ(t.ctl("lblCompras(5)").caption, "Ventas netas asumidas por el Estado");
         }},
        {"200308",
         [](FormTest& t) {
             for (int n : {102, 126, 162, 169}) EXPECT_TRUE(t.model->box(n).enabled) << n;
             for (int n : {102, 126, 162, 107, 114})
                 EXPECT_EQ(t.model->box(n).background, Background::Cyan) << n;
         }},
        {"200401",
         [](FormTest& t) {
             EXPECT_TRUE(t.model->box(124).enabled);
             EXPECT_TRUE(t.model->box(125).enabled);
         }},
        {"200402",
         [](FormTest& t) {
             EXPECT_FALSE(t.model->box(124).enabled);
             EXPECT_EQ(t.ctl("lblCompras(1)").caption, "Ventas Netas");
         }},
        {"200601",
         [](FormTest& t) {
             EXPECT_FALSE(t.ctl("fraTercera").visible);
             EXPECT_FALSE(t.ctl("SSTab1.Tab(4)").enabled);
         }},
        {"200602",
         [](FormTest& t) {
             EXPECT_TRUE(t.ctl("fraTercera").visible);
             EXPECT_TRUE(t.ctl("fraTerceraDeter").visible);
         }},
        {"201710", [](FormTest& t) { EXPECT_EQ(t.model->box(127).background, Background::White); }},
        {"201711", [](FormTest& t) { EXPECT_EQ(t.model->box(127).background, Background::Cyan); }},
        {"200010",
         [](FormTest& t) {
             EXPECT_EQ(t.ctl("lblComprasArroz").caption,
                       "¿Ha efectuado compras a productores arroceros durante el período?");
         }},
        {"200011",
         [](FormTest& t) {
             EXPECT_EQ(t.ctl("lblComprasArroz").caption,
                       "¿Tiene facturas pendientes de registro por compras de arroz?");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        openSaved(QString::fromLatin1(c.period));
        c.check(*this);
        EXPECT_FALSE(model->state.bModificado);
        EXPECT_TRUE(model->state.bFormCargado);
    }
}

TEST_F(FormTest, VersionNoticesCompareVersionsAsTexts) {
    const QString igvNotice = QStringLiteral(
        "Se ha detectado que ha registrado una declaración con la tasa de IGV no vigente. "
        "Agradeceremos registrar nuevamente las Bases Imponibles a fin  de declarar el tributo en "
        "base a la tasa de IGV vigente ");
    struct Case {
        const char* period;
        const char* version;
        bool notice;
    };
    for (const Case c :
         {Case{"200308", "3.6", true}, Case{"200307", "3.6", false}, Case{"200308", "3.7", false},
          Case{"200308", "10.0", true}, Case{"200308", "", true}}) {
        SCOPED_TRACE(std::string(c.period) + " " + c.version);
        messages.clear();
        openSaved(QString::fromLatin1(c.period), false, [&](DeclarationModel& m) {
            m.state.sVersionDecla = QString::fromLatin1(c.version);
            m.setText(100, QStringLiteral("1,000"));
            m.setText(160, QStringLiteral("2,000"));
        });
        ASSERT_EQ(messages.count(), c.notice ? 1 : 0);
        if (c.notice) {
            EXPECT_EQ(messages.last().prompt, igvNotice);
            EXPECT_EQ(messages.last().icon(), platform::vbCritical);
            // The program's title: the facade gives a box without a title.
            EXPECT_EQ(messages.last().title, "");
            EXPECT_TRUE(model->Vacio(100));
            EXPECT_TRUE(model->Vacio(160));
        }
        EXPECT_TRUE(model->state.sVersionDecla.isEmpty());
    }

    // Box 328 of an older version: noticed for a saved declaration only.
    struct Itan {
        const char* value;
        bool historico;
        bool notice;
    };
    for (const Itan c :
         {Itan{"5,000", false, true}, Itan{"5,000", true, false}, Itan{"0", false, false}}) {
        SCOPED_TRACE(std::string(c.value) + (c.historico ? " sent" : " saved"));
        messages.clear();
        openSaved(QStringLiteral("200503"), c.historico, [&](DeclarationModel& m) {
            m.state.sVersionDecla = QStringLiteral("4.3");
            m.setText(328, QString::fromLatin1(c.value));
        });
        ASSERT_EQ(messages.count(), c.notice ? 1 : 0);
        if (c.notice) {
            EXPECT_TRUE(messages.last().prompt.startsWith(
                "Se ha usado una versión anterior donde se consideraba el Impuesto Temporal de "
                "Activos Netos (Casilla 328)  , dicha casilla"));
            EXPECT_EQ(messages.last().icon(), platform::vbInformation);
        }
    }
}

// 050408 is on the excluded list too, so from 200707 to 201106 the list
// closes the box whatever the period rule of the location says.
TEST_F(FormTest, LocationClosesBox172ByPeriod) {
    struct Case {
        const char* period;
        const char* ubigeo;
        bool closed;
    };
    for (const Case c : {Case{"200104", "050408", true}, Case{"201107", "050408", false},
                         Case{"201101", "050408", true}, Case{"200504", "211210", true},
                         Case{"200505", "211210", false}}) {
        SCOPED_TRACE(std::string(c.period) + " " + c.ubigeo);
        openSaved(QString::fromLatin1(c.period), false, [&](DeclarationModel& m) {
            m.location.lblUbigeo = QString::fromLatin1(c.ubigeo);
        });
        EXPECT_EQ(!model->box(172).enabled, c.closed);
    }
}

TEST_F(FormTest, SentDeclarationOpensReadOnlyWithTheOrderFrame) {
    gsNroOrden = QStringLiteral("1234567");
    openSaved(QStringLiteral("200503"), true);
    EXPECT_TRUE(ctl("frmOrden").visible);
    EXPECT_TRUE(ctl("txtOrden").visible);
    EXPECT_EQ(ctl("txtVerifica").text, "");
    EXPECT_EQ(ctl("CmdGrabar").caption, "&Registrar Nro. Orden");
    EXPECT_TRUE(ctl("CmdGrabar").enabled);
    EXPECT_FALSE(ctl("cmdValidar").visible);
    EXPECT_FALSE(ctl("fraCliente").enabled);

    gsNroOrden = QStringLiteral("12345678");
    gsControl = QStringLiteral("0123456789");
    openSaved(QStringLiteral("200503"), true);
    EXPECT_EQ(ctl("txtVerifica").text.size(), 2);

    gbRecuperar = true;
    openSaved(QStringLiteral("200503"), true);
    EXPECT_EQ(ctl("CmdGrabar").caption, "&Grabar");
    EXPECT_FALSE(ctl("CmdGrabar").enabled);
    EXPECT_FALSE(ctl("frmOrden").visible);
}

TEST_F(FormTest, ReadOnlyViewLeavesTheAssistantBoxesFromAugust2003) {
    for (const char* per : {"200307", "200308"}) {
        SCOPED_TRACE(per);
        openSaved(QString::fromLatin1(per), true, [](DeclarationModel& m) {
            m.setText(105, QStringLiteral("10"));
            m.setText(109, QStringLiteral("20"));
        });
        const bool kept = QLatin1String(per) == QLatin1String("200308");
        for (int n : {102, 126, 162, 107, 110, 114, 116})
            EXPECT_EQ(model->box(n).enabled, kept) << n;
        EXPECT_TRUE(model->box(173).enabled);
        EXPECT_EQ(model->box(173).background, Background::White);
        for (int n : {105, 109}) {
            EXPECT_FALSE(model->box(n).enabled) << n;
            EXPECT_TRUE(model->Vacio(n)) << n;
        }
        EXPECT_FALSE(model->box(100).enabled);
        EXPECT_EQ(model->box(100).background, Background::ButtonFace);
    }
}

// The view saves nothing, so no box takes typing but those whose detail
// can still be looked at.
TEST_F(FormTest, ReadOnlyViewTakesTypingOnlyInTheBoxesLeftForTheirDetail) {
    for (const char* per : {"200307", "200308", "202405"}) {
        SCOPED_TRACE(per);
        openSaved(QString::fromLatin1(per), true);
        std::set<int> typable;
        for (int n : kBoxNumbers) {
            const Box& b = model->box(n);
            // 837 to 843 hold an answer and have no place on the screen.
            if (b.enabled && !b.locked && b.visible && n < 837) typable.insert(n);
        }
        std::set<int> kept = {173};
        if (QLatin1String(per) >= QLatin1String("200308"))
            kept.insert({102, 126, 162, 107, 110, 114, 116});
        EXPECT_EQ(typable, kept);
        for (int n : {130, 132, 224}) {
            EXPECT_FALSE(model->box(n).enabled) << n;
            EXPECT_EQ(model->box(n).background, Background::ButtonFace) << n;
        }
    }
}

TEST_F(FormTest, OrderNumberTakesDigitsAndGuardsTheClipboard) {
    openSaved(QStringLiteral("200503"), true);
    QString typed;
    for (int key : {int('1'), int('2'), int('a'), int('3'), 8, 13}) {
        int k = key;
        logic->txtOrden_KeyPress(k);
        if (k >= '0' && k <= '9') typed += QChar(k);
        if (key == 'a') EXPECT_EQ(k, 0);
        if (key == 8) EXPECT_EQ(k, 8);
        if (key == 13) EXPECT_EQ(k, 13);  // Enter moves on and is kept
    }
    EXPECT_EQ(typed, "123");
    EXPECT_TRUE(gbOrdenCambiado);
    EXPECT_TRUE(port.calls.contains(
        QStringLiteral("focus control %1").arg(static_cast<int>(Control::TxtVerifica))));
    port.calls.clear();
    logic->txtOrden_KeyDown(45, 1);
    logic->txtOrden_MouseDown(2);
    logic->txtOrden_KeyDown(45, 0);
    logic->txtOrden_MouseDown(1);
    EXPECT_EQ(port.calls.count(QStringLiteral("clipboard cleared")), 2);
}

TEST_F(FormTest, FeeReceiptCopiesFollowTheColumnRules) {
    auto issuer = [&](const char* table, const char* num, const char* correl) {
        const bool h = QLatin1String(table).startsWith('h');
        insert(QStringLiteral("INSERT INTO %1 (tip_doc_d, doc_id_d, periodo, formulario, %2"
                              "tip_retencion, tip_doc_ret, num_doc_ret, Apellido_p, Apellido_m, "
                              "Nombre_1, nombre_2, ruc_estado, ind_domicilio) VALUES "
                              "(6, '20501234568', ?, '0985', %3'R', 1, ?, 'PAT', NULL, 'UNO', "
                              "NULL, 0, 1)")
                   .arg(QLatin1String(table), QLatin1String(h ? "correl, " : ""),
                        QLatin1String(h ? "?, " : "")),
               h ? QVariantList{gsPeriodo, QLatin1String(correl), QLatin1String(num)}
                 : QVariantList{gsPeriodo, QLatin1String(num)});
    };
    auto receipt = [&](const char* rec, const char* ies, const QVariant& numFor) {
        insert(QStringLiteral("INSERT INTO F985RDDET (tip_doc_d, doc_id_d, periodo, formulario, "
                              "tip_retencion, tip_doc_ret, num_doc_ret, num_ser, num_rec, fec_emi, "
                              "mto_rec, ind_ies, num_for) VALUES (6, '20501234568', ?, '0985', "
                              "'R', 1, '40000001', '001', ?, '2004-11-05', 100, ?, ?)"),
               {gsPeriodo, QLatin1String(rec), QLatin1String(ies), numFor});
    };
    for (const char* per : {"200411", "200412"}) {
        SCOPED_TRACE(per);
        insert(QStringLiteral("DELETE FROM F985RDCAB"));
        insert(QStringLiteral("DELETE FROM F985RDDET"));
        gsPeriodo = QString::fromLatin1(per);
        issuer("F985RDCAB", "40000002", nullptr);
        issuer("F985RDCAB", "40000001", nullptr);
        receipt("00000001", "0", QVariant());
        receipt("00000002", "1", QStringLiteral("12345678"));
        logic.reset();
        openSaved(QString::fromLatin1(per));

        EXPECT_EQ(ctl("lblNumTrab").caption, "Total de trabajadores : 2");
        EXPECT_EQ(
            db().scalar("SELECT group_concat(num_doc_ret || ':' || ifnull(Des_Mat, '~'), ',') "
                        "FROM TMPF985RDCAB")
                .toString(),
            "40000001:~,40000002:~");
        EXPECT_EQ(db().scalar("SELECT ind_ies || '|' || num_for FROM TMPF985RDDET "
                              "WHERE num_rec = '00000001'")
                      .toString(),
                  QLatin1String(per) == QLatin1String("200411") ? "0| " : "| ");
        EXPECT_EQ(
            db().scalar("SELECT ind_ies FROM TMPF985RDDET WHERE num_rec = '00000002'").toString(),
            "1");
        insert(QStringLiteral("DELETE FROM TMPF985RDCAB"));
        insert(QStringLiteral("DELETE FROM TMPF985RDDET"));
    }

    // A sent declaration copies its issuers by correlative and no receipts.
    gsPeriodo = QStringLiteral("200412");
    gsCorrel = QStringLiteral("002");
    issuer("hF985RDCAB", "50000001", "001");
    issuer("hF985RDCAB", "50000002", "002");
    openSaved(QStringLiteral("200412"), true);
    EXPECT_EQ(db().scalar("SELECT group_concat(num_doc_ret) FROM TMPF985RDCAB").toString(),
              "50000002");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM TMPF985RDDET").toInt(), 0);
}

// ---- The period typed again ------------------------------------------------------------

// The form's whole state as one snapshot: each part changed is seen (a
// round of answers given again that changes only it is no fixpoint), put
// back by a restore, and kept by a new declaration's period entry exactly
// where the period has no part in it or what it shows is the user's.
TEST_F(FormTest, EachPartOfTheFormsStateIsSeenPutBackAndKeptWhereThePeriodHasNoPart) {
    openNew();
    const struct {
        const char* part;
        std::function<void()> change;
        std::function<QString()> value;
        bool keptByPeriodEntry;
    } cases[] = {
        {"box", [this] { model->setText(100, "1000"); }, [this] { return model->text(100); },
         false},
        {"box look", [this] { model->setLocked(140, false); },
         [this] { return QString::number(model->box(140).locked); }, false},
        {"answer", [this] { model->answers.optIgvJusto.setValue(Si, true); },
         [this] { return model->answers.fingerprint(); }, false},
        {"open option", [this] { model->answers.optIvap.setEnabled(Si, false); },
         [this] { return QString::number(model->answers.optIvap.enabled(Si)); }, false},
        {"form flag", [this] { model->state.bAvisoGrabar = true; },
         [this] { return QString::number(model->state.bAvisoGrabar); }, false},
        {"workers", [this] { model->state.iTrabajadores = 7; },
         [this] { return QString::number(model->state.iTrabajadores); }, true},
        {"control", [this] { model->controls.setCaption("Label3", "otro"); },
         [this] { return ctl("Label3").caption; }, false},
        {"control written in place", [this] { model->controls.at("Label3").text = "otro"; },
         [this] { return ctl("Label3").text; }, false},
        {"identification", [this] { model->controls.setEnabled("TxtRazon", true); },
         [this] { return QString::number(ctl("TxtRazon").enabled); }, true},
        {"payment", [this] { model->FormaDePagoMXR.Monto = "9"; },
         [this] { return model->FormaDePagoMXR.Monto; }, false},
        {"IGV JUSTO", [this] { model->frmIgvJusto.frameEnabled = false; },
         [this] { return QString::number(model->frmIgvJusto.frameEnabled); }, false},
        {"location labels", [this] { model->location.lblUbigeo = "150101"; },
         [this] { return model->location.lblUbigeo; }, false},
        {"sales rate", [this] { model->TxtTasaVen.text = "17"; },
         [this] { return model->TxtTasaVen.text; }, false},
        {"purchases rate", [this] { model->txtTasaCom.enabled = false; },
         [this] { return QString::number(model->txtTasaCom.enabled); }, false},
        {"IGV proportion window",
         [this] { model->FrmCoeficiente.setCell(1, CoeficienteIgv::VenNac, "5"); },
         [this] { return QString::number(model->FrmCoeficiente.isLoaded()); }, true},
        {"income-tax coefficient window", [this] { model->frmcoef1.setTxtDet("5"); },
         [this] { return model->frmcoef1.TxtDet().text; }, true},
        {"report lines", [this] { model->reportLines = QStringList{"dicho"}; },
         [this] { return model->reportLines.join('|'); }, true},
        {"tab in front", [this] { logic->selectTab(TabStrip::SSTab1, 2); },
         [this] { return QString::number(logic->tab1()); }, true},
        {"scroll bar", [this] { logic->hScroll = 3; },
         [this] { return QString::number(logic->hScroll); }, false},
        {"scroll bar's end", [this] { logic->vsMax = 9; },
         [this] { return QString::number(logic->vsMax); }, false},
        {"layout height", [this] { logic->layoutHeight = 1; },
         [this] { return QString::number(logic->layoutHeight); }, false},
        {"help", [this] { logic->helpKey = "txtvalor(100)"; }, [this] { return logic->helpKey; },
         true},
        {"location", [] { gsUbigeo = "150101"; }, [] { return gsUbigeo; }, false},
        {"zone", [] { gyZona = 2; }, [] { return QString::number(gyZona); }, false},
        {"frontier", [] { gbFrontera = true; }, [] { return QString::number(gbFrontera); }, false},
        {"activity", [] { gsActividad = "1"; }, [] { return gsActividad; }, false},
        {"box 173's proportion", [] { gsCoefIgv = "0.5"; }, [] { return gsCoefIgv; }, false},
        {"income-tax coefficient", [] { gdCoefRenta = 0.02; },
         [] { return QString::number(gdCoefRenta); }, false},
        {"special regime's rate", [] { gsTasaRer = "1.5"; }, [] { return gsTasaRer; }, false},
        {"sales IGV rate", [] { gsTasaVenta = "17"; }, [] { return gsTasaVenta; }, false},
        {"tax unit", [] { gsUit = "4150"; }, [] { return gsUit; }, true},
        {"question-date flag", [] { gbEstGanJulio = true; },
         [] { return QString::number(gbEstGanJulio); }, true},
        {"proportion grid closed", [] { gbCoefCargado = true; },
         [] { return QString::number(gbCoefCargado); }, true},
        {"proportion grid figure", [] { gaCoeficientes[3][1] = "70"; },
         [] { return gaCoeficientes[3][1]; }, true},
        {"IGV assistant figure", [] { gaCasAsisIgv[201] = "5"; }, [] { return gaCasAsisIgv[201]; },
         true},
        {"box 301 assistant figure", [] { gaCasAsi301[601] = "5"; },
         [] { return gaCasAsi301[601]; }, true},
        {"box 127 assistant figure", [] { gaCasAsi127[183] = "5"; },
         [] { return gaCasAsi127[183]; }, true},
        {"last check message", [] { gsMensaje = "dicho"; }, [] { return gsMensaje; }, true},
        {"error listing", [] { gyTipoErrores = 3; }, [] { return QString::number(gyTipoErrores); },
         true},
    };
    // A control is noted once set, also to its default look: the tab
    // handler's controls are noted before, so that only their look differs.
    logic->selectTab(TabStrip::SSTab1, 2);
    logic->selectTab(TabStrip::SSTab1, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        const FormSnapshot before = FormSnapshot::capture(*logic);
        const QString was = c.value();
        c.change();
        const QString changed = c.value();
        ASSERT_NE(changed, was);
        EXPECT_FALSE(FormSnapshot::capture(*logic) == before);
        before.restore(*logic);
        EXPECT_EQ(c.value(), was);
        EXPECT_TRUE(FormSnapshot::capture(*logic) == before);

        c.change();
        before.restore(*logic, FormSnapshot::periodStart());
        EXPECT_EQ(c.value(), c.keptByPeriodEntry ? changed : was);
        before.restore(*logic);
    }
}

// What a user gives on the identification tab: an option clicked, a
// concept ticked or unticked, or a location chosen in the location window.
struct Given {
    OptionGroup Answers::*group = nullptr;  // an option of this question...
    int index = 0;                          // ...its index, or the concept's
    int box = -1;                           // a concept's tick box (index: 1 ticked)
    const char* place = nullptr;            // a location: its code
};
Given click(OptionGroup Answers::*g, int index) {
    return {g, index};
}
Given tick(int box, bool on = true) {
    return {nullptr, on ? 1 : 0, box};
}
Given location(const char* code) {
    return {nullptr, 0, -1, code};
}

// The questions of the identification tab: the option array and the frame
// around it, as the window lays them out.
const struct {
    OptionGroup Answers::*group;
    const char* array;
    const char* frame;
} kQuestions[] = {
    {&Answers::OptRectifica, "OptRectifica", "Frame17"},
    {&Answers::optRenta, "optRenta", "Frame19"},
    {&Answers::optDl885, "optDl885", "Frame20"},
    {&Answers::optGra, "optGra", "frame9"},
    {&Answers::optArroz, "optArroz", "fraProductorArroz"},
    {&Answers::optAdqArroz, "optAdqArroz", "Frame16"},
    {&Answers::optClientes, "optClientes", "fraCliente"},
    {&Answers::optProveedor, "optProveedor", "fraProveedor"},
    {&Answers::optTercera, "optTercera", "fraTercera"},
    {&Answers::optExonerado, "optExonerado", "FraExonerado"},
    {&Answers::optIvap, "optIvap", "fraIvap"},
    {&Answers::optIev, "optIev", "fraVentasIev"},
    {&Answers::optLiq, "optLiq", "fraLiquidaciones"},
    {&Answers::optCopAgra, "optCopAgra", "fracopagra"},
};

// A new declaration with every part the program installs, over an
// installation as the updater leaves it, typed as a user types it.
class RetypedPeriodTest : public FormTest {
public:
    void SetUp() override {
        FormTest::SetUp();
        testsupport::fillUpdatedInstallation(db());
        // Thousands of period entries: the file stays locked and unsynced.
        for (const char* pragma : {"PRAGMA synchronous=OFF", "PRAGMA locking_mode=EXCLUSIVE"})
            db().exec(QLatin1String(pragma), {}, platform::ExecMode::FailOnError);
    }
    void TearDown() override {
        logic.reset();
        parts.reset();
        model.reset();
        gsSysPath.clear();
        FormTest::TearDown();
    }

    // Nueva and a taxpayer of the list.
    void newForm(const QString& taxpayer = kTaxpayer) {
        makeForm();
        ASSERT_TRUE(logic->Form_Load());
        if (!taxpayer.isEmpty()) chooseTaxpayer(taxpayer);
    }
    // The form made for Nueva (or, `periodo` given, for Modificar on the
    // taxpayer's declaration of that period), before its load.
    void makeForm(const QString& periodo = QString()) {
        giModo = periodo.isEmpty() ? 1 : 2;
        gsPeriodo = periodo;
        if (!periodo.isEmpty()) {
            gsRuc = kTaxpayer.left(11);
            gsRazonSocial = kTaxpayer.mid(13);
        }
        logic.reset();
        parts.reset();
        model.reset();
        dbLookups = std::make_unique<DbLookups>(db());
        model = std::make_unique<DeclarationModel>(&port, dbLookups.get());
        logic = std::make_unique<FormLogic>(*model, &db(), &port, dbLookups.get());
        port.logic = logic.get();
        // The window lets a click through only where a user can click.
        logic->optionTakesClick = [this](const OptionGroup& g, int index) {
            return clickable(g, index);
        };
        parts = installFormParts(*model, db(), logic.get());
        // No location chosen yet in the run.
        gsUbigeo.clear();
        gsDesUbigeo.clear();
        gyZona = 0;
    }

    bool shownAndOpen(const QString& control) const {
        const ControlState& c = model->controls.get(control);
        return c.visible && c.enabled;
    }
    // Whether a user can click the option in the window as it stands: the
    // option open, its button and the frame of its question shown and open.
    bool clickable(const OptionGroup& g, int index) const {
        for (const auto& q : kQuestions)
            if (&(model->answers.*q.group) == &g)
                return g.enabled(index) && shownAndOpen(controlName(q.array, index)) &&
                       shownAndOpen(QLatin1String(q.frame));
        return false;
    }
    bool clickable(const Given& g) const {
        if (g.group) return clickable(model->answers.*g.group, g.index);
        if (g.box >= 0)
            return model->answers.chkConcepto.enabled(g.box) &&
                   shownAndOpen(controlName("chkConcepto", g.box)) &&
                   shownAndOpen(QStringLiteral("frmConcepto"));
        return shownAndOpen(QStringLiteral("frmAmazonia")) &&
               shownAndOpen(QStringLiteral("cmdUbicacion"));
    }
    // Gives the answer as a user does, where the window lets the user give
    // it; the location window accepts the code with its zone and frontier
    // flag as the location table gives them.
    bool give(const Given& g) {
        if (!clickable(g)) return false;
        if (g.group) {
            clickOption(model->answers.*g.group, g.index);
        } else if (g.box >= 0) {
            logic->conceptClicked(g.box, g.index == 1);
            model->markBoxesNotStored();
        } else {
            port.modal = [code = QString::fromLatin1(g.place)](ModalWindow) {
                gsUbigeo = code;
                gsDesUbigeo = DescUbigeo(code);
                return u' ' + QString::number(gyZona);
            };
            logic->locationClicked();
            port.modal = nullptr;
            model->markBoxesNotStored();
        }
        return true;
    }

    // The period "MMYYYY" typed key by key from the first place of the mask:
    // over what the field shows, each digit landing in turn, or into the
    // field emptied first. `leave`: the field is then left (its LostFocus).
    void typePeriodKeys(const QString& mmyyyy, bool over, bool leave) {
        static const int kPlaces[] = {0, 1, 3, 4, 5, 6};
        QString text = model->controls.text(QStringLiteral("MkePeriodo"));
        if (!over || text.size() != 7) {
            text = QStringLiteral("__/____");
            typePeriod(text);
        }
        for (int i = 0; i < 6; ++i) {
            text[kPlaces[i]] = mmyyyy[i];
            typePeriod(text);
        }
        if (leave) logic->MkePeriodo_LostFocus();
        model->markBoxesNotStored();
    }

    bool takesTyping(int n) const {
        const Box& b = model->box(n);
        return b.visible && b.enabled && !b.locked && !b.notStored;
    }

    // Clicks into the box, types the digits and leaves it, where it takes
    // typing.
    void typeAmount(int n, const QString& digits) {
        if (!takesTyping(n)) return;
        model->txtvalor_GotFocus(n);
        model->typeText(n, digits);
        model->txtvalor_LostFocus(n);
        model->markBoxesNotStored();
    }

    void clickOption(OptionGroup& g, int index) {
        logic->optionClicked(g, index);
        model->markBoxesNotStored();
    }

    // What a period's window shows and computes: every box (its amount and
    // look), every other control, the answers and the rates in force.
    struct Window {
        std::vector<Box> boxes;
        std::map<QString, ControlState> controls;
        std::map<QString, QString> rest;

        // "what: expected / found" for each thing in which the window as
        // found (`isBoxes`, `isControls`, `isRest`) differs from this one.
        QStringList differences(const std::vector<Box>& isBoxes,
                                const std::map<QString, ControlState>& isControls,
                                const std::map<QString, QString>& isRest) const {
            QStringList out;
            for (size_t i = 0; i < boxes.size(); ++i) {
                const Box &a = boxes[i], &b = isBoxes[i];
                if (a.text != b.text || a.visible != b.visible || a.enabled != b.enabled ||
                    a.locked != b.locked || a.notStored != b.notStored ||
                    a.background != b.background)
                    out << QStringLiteral("box %1: %2 / %3").arg(b.number).arg(look(a), look(b));
            }
            // Both tables are in the order of the names: one walk through them.
            static const ControlState defaults;
            auto a = controls.begin();
            auto b = isControls.begin();
            while (a != controls.end() || b != isControls.end()) {
                const bool onlyA =
                    b == isControls.end() || (a != controls.end() && a->first < b->first);
                const bool onlyB = !onlyA && (a == controls.end() || b->first < a->first);
                const QString& name = onlyA ? a->first : b->first;
                const ControlState& x = onlyB ? defaults : a->second;
                const ControlState& y = onlyA ? defaults : b->second;
                if (!(x == y))
                    out << QStringLiteral("control %1: %2 / %3").arg(name, look(x), look(y));
                if (!onlyB) ++a;
                if (!onlyA) ++b;
            }
            for (const auto& [what, value] : rest)
                if (isRest.at(what) != value)
                    out << QStringLiteral("%1: %2 / %3").arg(what, value, isRest.at(what));
            return out;
        }
        static QString look(const Box& b) {
            return QStringLiteral("'%1' shown %2 open %3 locked %4 unstored %5 colour %6")
                .arg(b.text)
                .arg(b.visible)
                .arg(b.enabled)
                .arg(b.locked)
                .arg(b.notStored)
                .arg(static_cast<int>(b.background));
        }
        static QString look(const ControlState& c) {
            return QStringLiteral("shown %1 open %2 locked %3 '%4' '%5' at %6,%7 %8x%9")
                .arg(c.visible)
                .arg(c.enabled)
                .arg(c.locked)
                .arg(c.caption, c.text)
                .arg(c.left.value_or(-1))
                .arg(c.top.value_or(-1))
                .arg(c.width.value_or(-1))
                .arg(c.height.value_or(-1));
        }
    };
    Window window() const { return {model->boxStates(), model->controls.states(), rest()}; }
    // What the window as it stands shows otherwise than `want`.
    QStringList differencesFrom(const Window& want) const {
        return want.differences(model->boxStates(), model->controls.states(), rest());
    }
    // The answers, the rates and the rest of what the form holds, by name.
    std::map<QString, QString> rest() const {
        std::map<QString, QString> w;
        const Answers& a = model->answers;
        for (const auto& [name, g] : a.groups()) {
            QString open;
            for (int i = g->first(); i < g->first() + g->count(); ++i)
                open += g->enabled(i) ? u'1' : u'0';
            w[QStringLiteral("answer ") + QLatin1String(name)] =
                QStringLiteral("%1 open %2").arg(g->chosen()).arg(open);
        }
        QString ticks;
        for (int i = 0; i < 5; ++i)
            ticks +=
                QStringLiteral("%1%2 ").arg(a.chkConcepto.ticked(i)).arg(a.chkConcepto.enabled(i));
        w[QStringLiteral("answer chkConcepto")] = ticks;
        const FormState& s = model->state;
        w[QStringLiteral("state")] = QStringLiteral("%1 %2 %3 %4 %5")
                                         .arg(s.sRegimenAnterior)
                                         .arg(s.bConvenio)
                                         .arg(s.dFactorMin125)
                                         .arg(s.dFactorMax125)
                                         .arg(s.bCambioRegimen);
        // The MYPE rate stays as an earlier period left it before 201701,
        // where nothing reads it.
        w[QStringLiteral("rates")] =
            QStringList{gsTasaIgv,
                        gsTasaVenta,
                        gsTasaCompra,
                        gsTasaRer,
                        gsTasaIev,
                        gsTasaIvap,
                        gsPeriodo >= QLatin1String("201701") ? gsTasaMype : QString()}
                .join(u' ');
        w[QStringLiteral("scroll")] =
            QStringLiteral("%1 %2 %3").arg(logic->hScroll).arg(logic->vsValue).arg(logic->vsMax);
        w[QStringLiteral("zone")] = QString::number(gyZona) + u' ' + gsActividad;
        w[QStringLiteral("location")] =
            QStringList{model->location.lblUbigeo, model->location.DesUbigeo,
                        gbFrontera ? "frontera" : "-", gsUbigeo, gsDesUbigeo}
                .join(u'|');
        return w;
    }

    // The period 05/2024 and the regime clicked Especial, General, Especial.
    void in052024() {
        newForm();
        typePeriodKeys(QStringLiteral("052024"), false, true);
        for (int regime : {renta::Especial, renta::General, renta::Especial})
            clickOption(model->answers.optRenta, regime);
    }
    // With an amount typed, the checks of the identification aside; no
    // declaration of the period stored yet.
    void toSave() {
        for (const char* table : {"CAB", "DET", "COEF", "COEF_RTA"})
            db().exec(QStringLiteral("DELETE FROM ") + QLatin1String(table), {},
                      platform::ExecMode::FailOnError);
        in052024();
        typeAmount(100, QStringLiteral("100000"));
        model->hooks.ValIdent = nullptr;
        model->hooks.ValPreguntas = nullptr;
    }

    // One action a user takes on the form, from the form `start` leaves:
    // what a key, a click or a button of the window runs.
    struct UserAction {
        const char* name;
        std::function<void()> start;
        std::function<void()> act;
        int answer = 0;  // the answer to a question the action asks
        // The action tells a failure of its own and gives itself up (the
        // working tables of an opening, a save), rather than its guard.
        bool ownMessage = false;
        // What the form shows once the action is given up, where it is not
        // the form before it: a period entry given up shows again the
        // period the window stands for.
        bool showsThePeriodInForce = false;
    };
    // Every kind of action the window offers, on a new declaration and on
    // a saved one opened again.
    std::vector<UserAction> userActions() {
        return {
            {"open", [this] { makeForm(); }, [this] { logic->Form_Load(); }, 0, true},
            {"choose the taxpayer", [this] { newForm(QString()); },
             [this] { chooseTaxpayer(kTaxpayer); }},
            // The key that completes the first period.
            {"type the first period",
             [this] {
                 newForm();
                 for (const char* t : {"0_/____", "05/____", "05/2___", "05/20__", "05/202_"})
                     typePeriod(QLatin1String(t));
             },
             [this] { typePeriod(QStringLiteral("05/2024")); }},
            {"click the regime",
             [this] {
                 newForm();
                 typePeriodKeys(QStringLiteral("052024"), false, true);
             },
             [this] { clickOption(model->answers.optRenta, renta::Especial); }},
            {"click General after Especial",
             [this] {
                 newForm();
                 typePeriodKeys(QStringLiteral("052024"), false, true);
                 clickOption(model->answers.optRenta, renta::Especial);
             },
             [this] { clickOption(model->answers.optRenta, renta::General); }},
            {"answer the customers' withholdings No", [this] { in052024(); },
             [this] { clickOption(model->answers.optClientes, No); }},
            {"type into a box", [this] { in052024(); },
             [this] { typeAmount(100, QStringLiteral("100000")); }},
            {"click the income-tax tab", [this] { in052024(); },
             [this] { logic->selectTab(TabStrip::SSTab1, 2); }},
            // The key that completes the period typed into the emptied field.
            {"correct the period",
             [this] {
                 in052024();
                 for (const char* t :
                      {"__/____", "0_/____", "03/____", "03/2___", "03/20__", "03/202_"})
                     typePeriod(QLatin1String(t));
             },
             [this] { typePeriod(QStringLiteral("03/2024")); }, 0, false, true},
            // Its message file goes to the installation's folder.
            {"Validar",
             [this] {
                 gsSysPath = dir_.path() + u'/';
                 in052024();
             },
             [this] { logic->cmdValidar_Click(); }},
            {"Grabar", [this] { toSave(); }, [this] { logic->CmdGrabar_Click(); }, 0, true},
            {"Salir, saving", [this] { toSave(); }, [this] { logic->CmdCancelar_Click(); },
             platform::vbYes, true},
            // Last: the declaration saved here would refuse a new one.
            {"open a saved declaration",
             [this] {
                 if (!db().scalar(QStringLiteral("SELECT count(*) FROM CAB")).toInt()) {
                     toSave();
                     logic->CmdGrabar_Click();
                     ASSERT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM CAB")).toInt(), 1);
                 }
                 makeForm(QStringLiteral("202405"));
             },
             [this] { logic->Form_Load(); }, 0, true},
        };
    }

    std::unique_ptr<DbLookups> dbLookups;
    std::unique_ptr<FormParts> parts;
};

// The periods on both sides of the dates the period's rules change.
const char* const kRetypedPeriods[] = {"121999", "012001", "042003", "072003", "122003", "012004",
                                       "042004", "102004", "112004", "062005", "022006", "122007",
                                       "012008", "102012", "122015", "082017", "032020", "052024"};

// A walk through `count` periods (indices) in which every ordered pair,
// a period after itself too, comes once: the first period, then always the
// highest period whose pair with the last one has not come yet.
std::vector<int> everyOrderedPair(int count) {
    std::vector<int> walk{0};
    std::set<std::pair<int, int>> seen;
    for (bool more = true; more;) {
        more = false;
        for (int next = count - 1; next >= 0; --next) {
            if (seen.insert({walk.back(), next}).second) {
                walk.push_back(next);
                more = true;
                break;
            }
        }
    }
    return walk;
}

// A new declaration whose period is typed again and again, each period
// after every other and after itself, over the one before or into the
// emptied field, the field left or not: after each period, with boxes 100
// and 301 typed, the window is the one a new declaration typed that period at
// once shows (its boxes, their amounts and looks, the other controls, the
// answers, the rates), the regime answered once at the start kept. Also
// for a taxpayer whose stability agreement keeps the IGV at 18 % while the
// rate in force moves.
TEST_F(RetypedPeriodTest, ARetypedPeriodShowsThatPeriodsWindow) {
    const QString agreement = QStringLiteral("20470112230  INDUSTRIAS DEL SUR S.A.");
    const struct {
        int regime;
        std::vector<QString> periods;
        QString taxpayer;
    } regimes[] = {
        {renta::General, {std::begin(kRetypedPeriods), std::end(kRetypedPeriods)}, kTaxpayer},
        {renta::Especial, {std::begin(kRetypedPeriods), std::end(kRetypedPeriods)}, kTaxpayer},
        {renta::Mype,
         {QStringLiteral("082017"), QStringLiteral("032020"), QStringLiteral("052024")},
         kTaxpayer},
        {renta::General,
         {QStringLiteral("072003"), QStringLiteral("122003"), QStringLiteral("032011"),
          QStringLiteral("052024")},
         agreement},
    };
    const QString amount = QStringLiteral("100000");
    for (const auto& r : regimes) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(r.regime).arg(r.taxpayer).toStdString());
        std::vector<Window> direct;
        for (const QString& p : r.periods) {
            newForm(r.taxpayer);
            typePeriodKeys(p, false, true);
            clickOption(model->answers.optRenta, r.regime);
            typeAmount(100, amount);
            typeAmount(301, amount);
            direct.push_back(window());
        }
        const std::vector<int> walk = everyOrderedPair(static_cast<int>(r.periods.size()));
        for (bool over : {true, false}) {
            for (bool leave : {true, false}) {
                std::map<QString, std::set<QString>> differs;
                newForm(r.taxpayer);
                // Typed into and then left, the field has the focus.
                if (leave) logic->periodFieldFocused = [] { return true; };
                messages.clear();
                for (size_t k = 0; k < walk.size(); ++k) {
                    typePeriodKeys(r.periods[walk[k]], over, leave);
                    if (k == 0) clickOption(model->answers.optRenta, r.regime);
                    typeAmount(100, amount);
                    typeAmount(301, amount);
                    const QString pair = (k ? r.periods[walk[k - 1]] : QStringLiteral("none")) +
                                         u'>' + r.periods[walk[k]];
                    for (const QString& d : differencesFrom(direct[walk[k]]))
                        differs[d.section(u':', 0, 0)].insert(pair + d.section(u':', 1));
                }
                QStringList lines;
                for (const auto& [key, pairs] : differs)
                    lines << key + QStringLiteral(": %1 ").arg(pairs.size()) +
                                 QStringList(pairs.begin(), pairs.end()).mid(0, 3).join(u' ');
                EXPECT_TRUE(lines.isEmpty())
                    << (over ? "over" : "emptied") << (leave ? ", left" : "") << ":\n"
                    << lines.join(u'\n').toStdString();
                // Typing over passes periods after today, which the range
                // check refuses as it should; no other message comes (an
                // answer given again says nothing, and the periods passed
                // on the way refuse nothing aloud). Keys reach only the
                // field that has the focus: typed over without focus
                // events, each period on the way is one set whole.
                QStringList shown;
                for (const auto& m : messages.shown())
                    if (m.prompt != QStringLiteral("¡El Periodo tributario no es válido!"))
                        shown << m.prompt;
                if (leave || !over) EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
                messages.clear();
            }
        }
    }
}

// The answers given in the order a user gives them, with period A typed
// before them and B typed over it (or into the emptied field) after them,
// the field left or not, give the window of B typed at once with the same
// steps, each given where the window lets a user give it: its answers,
// open tabs and questions, boxes and location. Given in B typed at once,
// the steps say what their questions say (a rectification reminds the user
// to rectify the debt boxes too); given again by the retyped period they
// say nothing, but an answer refused by B is told once, and only for B.
// Among the steps, answers a shorter record of
// them would lose: an option clicked again (the regime's note on box 380
// follows the Ley 27360 answer the click before set), an option clicked
// again with an answer it opened between, and a regime clicked in turn
// with another whose first round leaves another window than the next.
TEST_F(RetypedPeriodTest, AnswersComeBackAsGivenWhateverTheirOrder) {
    using A = Answers;
    const QString none;
    const QString refusedMype = QStringLiteral("El período tributario no es válido ");
    const QString rectifies = QStringLiteral(
        "Recuerde que solo debe consignar información en todas las casillas asociadas a los "
        "tributos que esta rectificando, inclusive en las de determinación de la deuda");
    // Asked at each click on another regime while a worker is registered;
    // the default answer keeps the regime.
    const QString workersAsked = QStringLiteral(
        "Ya Existen trabajadores Registrados. Si cambia de regimén se borrará esta información. "
        "¿Esta seguro de cambiar de regimén?");
    const Given especial = click(&A::optRenta, renta::Especial);
    const Given general = click(&A::optRenta, renta::General);
    const struct {
        const char* what;
        const char* from;
        const char* to;
        std::vector<Given> steps;
        QString atOnce;       // what the steps say in B typed at once (none: "")
        QString told;         // what B's window says when the period is retyped
        const char* via;      // a period typed between A and B
        bool worker = false;  // a worker registered on the fee-receipts tab
    } cases[] = {
        {"answers a tick opens",
         "052004",
         "062004",
         {click(&A::OptRectifica, Si), tick(0), click(&A::optClientes, Si),
          click(&A::optProveedor, Si)},
         rectifies,
         none},
        {"an answer between two regime clicks",
         "052024",
         "062024",
         {click(&A::optRenta, renta::General), click(&A::optExonerado, Si),
          click(&A::optRenta, renta::Mype)},
         none,
         none},
        {"a tick taken back after the answer it opened",
         "052004",
         "062004",
         {click(&A::OptRectifica, Si), tick(0), click(&A::optClientes, Si), tick(1),
          tick(0, false)},
         rectifies,
         none},
        {"Amazonía with a location",
         "052004",
         "062004",
         {click(&A::optRenta, renta::Amazonia), location("160101")},
         none,
         none},
        {"Frontera with a location",
         "062005",
         "012008",
         {click(&A::optRenta, renta::Frontera), location("230101")},
         none,
         none},
        {"a location the period excludes from box 172",
         "012021",
         "032011",
         {click(&A::optRenta, renta::Amazonia), location("010101")},
         none,
         none},
        {"a location dropped by the regime",
         "012021",
         "122024",
         {click(&A::optRenta, renta::Amazonia), location("160101"),
          click(&A::optRenta, renta::General)},
         none,
         none},
        {"a regime the period refuses",
         "032020",
         "082010",
         {click(&A::optRenta, renta::Mype)},
         refusedMype,
         refusedMype},
        {"a refused regime given again by a later period",
         "032020",
         "052024",
         {click(&A::optRenta, renta::Mype)},
         none,
         none,
         "082010"},
        {"an answer changed back",
         "052004",
         "062004",
         {click(&A::OptRectifica, Si), tick(0), click(&A::OptRectifica, No),
          click(&A::optClientes, Si), click(&A::optRenta, renta::Especial),
          click(&A::optRenta, renta::General)},
         rectifies,
         none},
        {"the rice answer the period sets back",
         "092000",
         "102000",
         {click(&A::optRenta, renta::General), click(&A::optArroz, Si)},
         none,
         none},
        {"a frontier location chosen where no regime closes it, MYPE refused",
         "012001",
         "022017",
         {click(&A::optRenta, renta::Mype), location("240101")},
         none,
         none},
        {"a frontier location, then General",
         "012001",
         "022017",
         {click(&A::optRenta, renta::Mype), location("230101"), general},
         none,
         none},
        {"a frontier location, the agreement refused, then General",
         "052004",
         "052024",
         {click(&A::optRenta, renta::Convenio), location("230101"), general},
         none,
         none},
        {"General clicked again after Especial",
         "052015",
         "062015",
         {especial, general, general},
         none,
         none},
        {"General clicked again with the answer it opened between",
         "052024",
         "062024",
         {general, click(&A::optExonerado, Si), general},
         none,
         none},
        {"Especial refused in turn with General: the first round unlike the next",
         "052015",
         "062015",
         {click(&A::optRenta, renta::Convenio), especial, general, especial, general, especial,
          general, especial, general},
         QStringList(4, workersAsked).join(u'|'),
         none,
         nullptr,
         true},
    };
    auto told = [this] {
        QStringList shown;
        for (const auto& m : messages.shown())
            if (m.prompt != QStringLiteral("¡El Periodo tributario no es válido!"))
                shown << m.prompt;
        return shown.join(u'|');
    };
    auto registerWorker = [this] {
        insert(
            QStringLiteral("INSERT INTO TMPF985RDCAB (num_doc_ret, tip_doc_ret, "
                           "Tip_Retencion) VALUES ('10203040', '1', 'R')"));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        newForm();
        if (c.worker) registerWorker();
        typePeriodKeys(QString::fromLatin1(c.to), false, true);
        messages.clear();
        for (const Given& g : c.steps) give(g);
        EXPECT_EQ(told(), c.atOnce);
        typeAmount(100, QStringLiteral("100000"));
        const Window direct = window();
        for (bool over : {true, false}) {
            for (bool leave : {true, false}) {
                SCOPED_TRACE((over ? "over" : "emptied") + std::string(leave ? ", left" : ""));
                newForm();
                if (c.worker) registerWorker();
                // The field keeps the focus while it is typed into when it
                // is left afterwards.
                if (leave) logic->periodFieldFocused = [] { return true; };
                typePeriodKeys(QString::fromLatin1(c.from), false, true);
                for (const Given& g : c.steps) give(g);
                if (c.via) typePeriodKeys(QString::fromLatin1(c.via), over, leave);
                messages.clear();
                typePeriodKeys(QString::fromLatin1(c.to), over, leave);
                // What the answers given again wrote is committed.
                EXPECT_FALSE(db().inTransaction());
                typeAmount(100, QStringLiteral("100000"));
                const QStringList differs = differencesFrom(direct);
                EXPECT_TRUE(differs.isEmpty()) << differs.join(u'\n').toStdString();
                // Keys reach only the field that has the focus: typed over
                // without focus events, each period on the way is one set
                // whole, and its refusals are told as it comes.
                if (leave || !over) EXPECT_EQ(told(), c.told);
            }
        }
    }
}

// Sequences of answers generated as a user gives them: a period A typed,
// answers clicked in its window (only what the window lets a user click,
// some clicked in turn again and again), then one or two periods typed
// over the one before or into the emptied field, the field left or not,
// with answers between. Each gives the window of the last period typed at
// once with the same answers, each given where its window lets a user give
// it: boxes, controls, answers, rates, scroll bars, zone and location.
TEST_F(RetypedPeriodTest, GeneratedSequencesOfAnswersComeBackAsGiven) {
    const char* const periods[] = {"121999", "102000", "012001", "052004", "062004", "022006",
                                   "122007", "012008", "032011", "102012", "052015", "062015",
                                   "122016", "022017", "032020", "012021", "052024", "122024"};
    constexpr int kSequences = 200;
    std::mt19937 random(68);
    auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    // Every answer a user can give on the identification tab.
    std::vector<Given> answers;
    const Answers options;
    for (const auto& q : kQuestions) {
        const OptionGroup& g = options.*q.group;
        for (int i = g.first(); i < g.first() + g.count(); ++i)
            answers.push_back(click(q.group, i));
    }
    for (int box = 0; box < 5; ++box) answers.push_back(tick(box));
    for (const char* code : {"160101", "230101", "010101"}) answers.push_back(location(code));
    for (int n = 0; n < kSequences; ++n) {
        const bool over = pick(2), leave = pick(2);
        QStringList typed{QLatin1String(periods[pick(std::size(periods))])};
        for (int more = 1 + pick(2); more > 0; --more)
            typed.push_back(QLatin1String(periods[pick(std::size(periods))]));
        newForm();
        if (leave) logic->periodFieldFocused = [] { return true; };
        std::vector<Given> given;
        // A few answers the window takes, the last two sometimes given in
        // turn again several times.
        // A click on a tick box puts or takes back the tick.
        auto asClicked = [this](Given g) {
            if (g.box >= 0) g.index = model->answers.chkConcepto.ticked(g.box) ? 0 : 1;
            return g;
        };
        auto answer = [&] {
            for (int k = pick(6); k >= 0; --k) {
                std::vector<Given> open;
                for (const Given& g : answers)
                    if (clickable(asClicked(g))) open.push_back(asClicked(g));
                if (open.empty()) return;
                const Given g = open[pick(static_cast<int>(open.size()))];
                give(g);
                given.push_back(g);
                if (given.size() >= 2 && pick(4) == 0) {
                    const std::vector<Given> turn(given.end() - 2, given.end());
                    for (int again = 1 + pick(20); again > 0; --again) {
                        for (const Given& t : turn) {
                            const Given c = asClicked(t);
                            if (give(c)) given.push_back(c);
                        }
                    }
                }
            }
        };
        typePeriodKeys(typed[0], false, true);
        answer();
        for (qsizetype i = 1; i < typed.size(); ++i) {
            typePeriodKeys(typed[i], over, leave);
            if (i + 1 < typed.size()) answer();
        }
        typeAmount(100, QStringLiteral("100000"));
        const Window retyped = window();
        QStringList sequence{typed.join(u'>')};
        for (const Given& g : given) {
            if (g.box >= 0) {
                sequence << QStringLiteral("tick%1=%2").arg(g.box).arg(g.index);
            } else if (!g.group) {
                sequence << QLatin1String(g.place);
            } else {
                for (const auto& q : kQuestions)
                    if (q.group == g.group) sequence << controlName(q.array, g.index);
            }
        }
        newForm();
        typePeriodKeys(typed.back(), false, true);
        for (const Given& g : given) give(g);
        typeAmount(100, QStringLiteral("100000"));
        const QStringList differs =
            window().differences(retyped.boxes, retyped.controls, retyped.rest);
        EXPECT_TRUE(differs.isEmpty()) << (over ? "over" : "emptied") << (leave ? ", left" : "")
                                       << ": " << sequence.join(u' ').toStdString() << "\n"
                                       << differs.join(u'\n').toStdString();
    }
}

}  // namespace
}  // namespace declaration::testing

namespace declaration::testing {
namespace {

// The period corrected while another program holds the database. The
// correction of the issue (Especial 05/2024, General and Especial clicked,
// 03/2024 typed over) empties supply numbers that are not there: it writes
// nothing, takes no right to write (no write transaction ends on the
// connection), waits for no reader or writer and says nothing. One that
// must write (a supply number of the declaration to empty) waits for the
// other program's write or read as long as it lasts and then writes. One
// the database refuses (a connection of this same program that holds the
// right to write, which no wait ends) leaves the window and the database
// as they were, says so and what to do; typed again once the file is
// free, the period is corrected.
TEST_F(RetypedPeriodTest, ACorrectionWritesOnlyWhatItMustAndWaitsForTheDatabaseToWriteIt) {
    using testsupport::HeldDatabase;
    // Other programs on the file: this connection lets it go between uses.
    db().exec(QStringLiteral("PRAGMA locking_mode=NORMAL"), {}, platform::ExecMode::FailOnError);
    db().scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    int writes = 0;
    sqlite3_commit_hook(
        db().handle(),
        [](void* count) {
            ++*static_cast<int*>(count);
            return 0;
        },
        &writes);
    const QString ruc = kTaxpayer.left(11);
    auto supplies = [&](const QString& periodo) {
        return db()
            .scalar(QStringLiteral("SELECT count(*) FROM TMPF985SUMINI WHERE tip_doc_d = 6 AND "
                                   "doc_id_d = ? AND periodo = ? AND formulario = '0985'"),
                    {ruc, periodo})
            .toInt();
    };
    auto addSupply = [&](const QString& periodo) {
        db().exec(QStringLiteral("INSERT INTO TMPF985SUMINI (tip_doc_d, doc_id_d, periodo, "
                                 "formulario, num_sum) VALUES (6, ?, ?, '0985', '123456')"),
                  {ruc, periodo}, platform::ExecMode::FailOnError);
    };
    auto startIn052024 = [&] {
        newForm();
        typePeriodKeys(QStringLiteral("052024"), false, true);
        for (int regime : {renta::Especial, renta::General, renta::Especial})
            clickOption(model->answers.optRenta, regime);
        messages.clear();
        writes = 0;
    };
    // The window of 03/2024 typed at once with the same clicks.
    newForm();
    typePeriodKeys(QStringLiteral("032024"), false, true);
    for (int regime : {renta::Especial, renta::General, renta::Especial})
        clickOption(model->answers.optRenta, regime);
    const Window direct = window();

    // Nothing to write: no wait, no right to write, no message.
    for (const char* hold : {HeldDatabase::kRead, HeldDatabase::kWriteRight}) {
        SCOPED_TRACE(hold);
        startIn052024();
        HeldDatabase other(dbPath(), hold, 1000);
        ASSERT_TRUE(other.held());
        typePeriodKeys(QStringLiteral("032024"), true, true);
        EXPECT_LT(other.elapsed(), 900) << "the correction waited for the other program";
        EXPECT_EQ(writes, 0);
        EXPECT_TRUE(messages.shown().isEmpty()) << messages.shown().first().prompt.toStdString();
        EXPECT_EQ(differencesFrom(direct).join(u'\n').toStdString(), "");
    }

    // Something to write: it waits while the other program writes, holds
    // the right to write, or reads, then writes it.
    const struct {
        const char* hold;
        int ms;
    } holds[] = {{HeldDatabase::kWrite, 1000},
                 {HeldDatabase::kWriteRight, 1000},
                 {HeldDatabase::kRead, 1000}};
    for (const auto& h : holds) {
        SCOPED_TRACE(h.hold);
        startIn052024();
        addSupply(QStringLiteral("202403"));
        HeldDatabase other(dbPath(), h.hold, h.ms);
        ASSERT_TRUE(other.held());
        typePeriodKeys(QStringLiteral("032024"), true, true);
        EXPECT_GE(other.elapsed(), h.ms - 200);
        EXPECT_TRUE(messages.shown().isEmpty()) << messages.shown().first().prompt.toStdString();
        EXPECT_EQ(supplies(QStringLiteral("202403")), 0);
        EXPECT_EQ(gsPeriodo, QStringLiteral("202403"));
        EXPECT_EQ(differencesFrom(direct).join(u'\n').toStdString(), "");
    }

    // Refused: nothing of the correction stays, and the user is told.
    newForm();
    typePeriodKeys(QStringLiteral("052024"), false, true);
    for (int regime : {renta::Especial, renta::General, renta::Especial})
        clickOption(model->answers.optRenta, regime);
    messages.clear();
    addSupply(QStringLiteral("202403"));
    writes = 0;
    const Window before = window();
    sqlite3* own = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().toUtf8().constData(), &own), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(own, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The one key that changes the period, and the field left.
    typePeriod(QStringLiteral("03/2024"));
    logic->MkePeriodo_LostFocus();
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown().first().prompt,
              QStringLiteral("No se pudo cambiar el período a 03/2024: la base de datos no aceptó "
                             "lo que el cambio debía grabar, y no se cambió nada.\nError Número : "
                             "3260\nNo se pudo actualizar; bloqueado actualmente por otro "
                             "usuario. (database is locked)\nLa declaración sigue con el período "
                             "05/2024. Escriba nuevamente el período para intentarlo otra vez."));
    EXPECT_EQ(messages.shown().first().style, platform::vbCritical);
    EXPECT_EQ(differencesFrom(before).join(u'\n').toStdString(), "");
    EXPECT_EQ(model->controls.text(QStringLiteral("MkePeriodo")), QStringLiteral("05/2024"));
    EXPECT_EQ(gsPeriodo, QStringLiteral("202405"));
    EXPECT_EQ(supplies(QStringLiteral("202403")), 1);
    EXPECT_EQ(writes, 0);
    // Typed into the field, the field keeps what was typed; left once the
    // file is free, the period is corrected.
    messages.clear();
    bool focused = true;
    logic->periodFieldFocused = [&] { return focused; };
    typePeriod(QStringLiteral("03/2024"));
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_TRUE(messages.shown().first().prompt.startsWith(
        QStringLiteral("No se pudo cambiar el período a 03/2024")));
    EXPECT_EQ(model->controls.text(QStringLiteral("MkePeriodo")), QStringLiteral("03/2024"));
    EXPECT_EQ(gsPeriodo, QStringLiteral("202405"));
    EXPECT_EQ(supplies(QStringLiteral("202403")), 1);
    sqlite3_exec(own, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(own);
    messages.clear();
    focused = false;
    logic->MkePeriodo_LostFocus();
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.shown().first().prompt.toStdString();
    EXPECT_EQ(supplies(QStringLiteral("202403")), 0);
    EXPECT_EQ(gsPeriodo, QStringLiteral("202403"));
    EXPECT_EQ(model->controls.text(QStringLiteral("MkePeriodo")), QStringLiteral("03/2024"));
    sqlite3_commit_hook(db().handle(), nullptr, nullptr);
}

// Every row of every table, in an order of their own.
QStringList allRows(sqlite3* db) {
    QStringList rows;
    sqlite3_stmt* tables = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1,
                       &tables, nullptr);
    QStringList names;
    while (sqlite3_step(tables) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(tables, 0)));
    sqlite3_finalize(tables);
    for (const QString& t : names) {
        sqlite3_stmt* s = nullptr;
        const QByteArray sql = "SELECT * FROM \"" + t.toUtf8() + '"';
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) != SQLITE_OK) continue;
        QStringList table;
        while (sqlite3_step(s) == SQLITE_ROW) {
            QString row = t + u':';
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                row += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c))) +
                       u'|';
            table << row;
        }
        sqlite3_finalize(s);
        table.sort();
        rows << table;
    }
    return rows;
}

// The boxes shown, for a failure's report.
std::string prompts(const QList<testsupport::ShownBox>& boxes) {
    QStringList out;
    for (const auto& b : boxes) out << b.title + QStringLiteral(": ") + b.prompt;
    return out.join(QStringLiteral("\n--\n")).toStdString();
}

// The box that tells of a database error that gave an action up: the
// number with a blank before it, the platform's text for it, and the plea
// to try again, under "Mensaje" with the information icon.
const QString kGivenUp = QStringLiteral("Error tecnico:  3000\n") +
                         platform::genericErrorText(platform::dberr::Reserved) +
                         QStringLiteral("\nIntente nuevamente por favor.");

// Each statement of each action a user takes on a new declaration fails in
// turn (the 1st, the 2nd, ... until the action runs through). A failure
// that reaches the action's edge gives the action up whole: the user is
// told once with the reporter's box, and the form (boxes, answers,
// controls, the values the form sets program-wide), the status panels and
// every row of the database are as they were before the action; a period
// correction given up shows again the period the window stands for, as a
// stopped one does. A failure the action's own step answers (a statement whose box the executor
// shows, a step of the load passed over, the save's own message) is that step's.
TEST_F(RetypedPeriodTest, AFaultAtAnyStatementGivesTheActionUpWhole) {
    const std::vector<UserAction> actions = userActions();
    for (const auto& a : actions) {
        SCOPED_TRACE(a.name);
        int givenUp = 0, ownStep = 0;
        for (int k = 1;; ++k) {
            SCOPED_TRACE(k);
            a.start();
            closed = false;
            Window shown = window();
            if (a.showsThePeriodInForce)
                shown.controls[QStringLiteral("MkePeriodo")].text = maskOfPeriod(gsPeriodo);
            const FormState state = model->state;
            const QStringList rows = allRows(db().handle());
            const QString periodo = gsPeriodo;
            const QString panelPeriodo = panel(StatusPanel::Periodo);
            messages.clear();
            if (a.answer) messages.answer(a.answer);
            bool ran = false;
            QString failed;
            {
                testsupport::StatementFault fault(db().handle(), k);
                ran = logic->runAction(a.act);
                if (!fault.fired()) {
                    EXPECT_TRUE(ran);
                    break;
                }
                failed = fault.failed();
            }
            SCOPED_TRACE(failed.toStdString());
            // What was told besides the question the action asked.
            QList<testsupport::ShownBox> said = messages.shown();
            if (a.answer && !said.isEmpty()) said.removeFirst();
            if (ran) {
                ++ownStep;
                // Told once, by the step that answered it, having written
                // nothing; a click tells nothing of a failure it passed over
                // (a read that the statement after it makes good).
                EXPECT_LE(said.size(), a.ownMessage ? 1 : 0) << prompts(said);
                if (!said.isEmpty()) EXPECT_EQ(allRows(db().handle()), rows) << prompts(said);
                EXPECT_FALSE(db().inTransaction());
                continue;
            }
            ++givenUp;
            ASSERT_EQ(said.size(), 1) << prompts(said);
            EXPECT_EQ(said.last().prompt, kGivenUp);
            EXPECT_EQ(said.last().title, QStringLiteral("Mensaje"));
            EXPECT_EQ(said.last().icon(), platform::vbInformation);
            // Each box, control (one the action first named stands as its
            // defaults), answer and rate as before.
            EXPECT_EQ(differencesFrom(shown).join(u'\n').toStdString(), "");
            EXPECT_TRUE(model->state == state);
            EXPECT_EQ(gsPeriodo, periodo);
            EXPECT_EQ(panel(StatusPanel::Periodo), panelPeriodo);
            EXPECT_FALSE(closed);
            EXPECT_FALSE(db().inTransaction());
            EXPECT_EQ(allRows(db().handle()), rows);
        }
        std::printf("%s: %d given up, %d answered by the step\n", a.name, givenUp, ownStep);
    }
}

// What the user gave in an action that was given up is not given again: a
// period typed next shows the window of the answers and amounts that stood
// (the given-up action's clicks, repeats of those before them included,
// and its amounts, also those of an action run inside it, are gone).
TEST_F(RetypedPeriodTest, WhatAGivenUpActionGaveIsNotGivenAgainInTheNextPeriod) {
    auto start = [&] {
        in052024();
        typeAmount(100, QStringLiteral("100000"));
    };
    auto correct = [&] { typePeriodKeys(QStringLiteral("032024"), true, true); };
    start();
    correct();
    const Window expected = window();

    start();
    messages.clear();
    const bool ran = logic->runAction([&] {
        // Repeats of the clicks before: folded into the runs noted before.
        for (int regime : {renta::General, renta::Especial, renta::General})
            clickOption(model->answers.optRenta, regime);
        clickOption(model->answers.optClientes, Si);
        typeAmount(100, QStringLiteral("200000"));
        logic->runAction([&] {
            typeAmount(301, QStringLiteral("5000"));
            throw platform::DbError(platform::dberr::Reserved, QStringLiteral("fault"));
        });
        typeAmount(105, QStringLiteral("300"));
    });
    ASSERT_FALSE(ran);
    ASSERT_EQ(messages.count(), 1);
    correct();
    EXPECT_EQ(differencesFrom(expected).join(u'\n').toStdString(), "");
}

// The user's side of a wait for another program: "Dejar de esperar"
// pressed as soon as the program asks; the rest of that action asks no
// more and waits no more, until it ends (as the window's waiter, until the
// return to the window's events).
class StopAtOnce : public platform::DatabaseWaiter {
public:
    StopAtOnce() : previous_(platform::databaseWaiter()) { platform::setDatabaseWaiter(this); }
    ~StopAtOnce() override { platform::setDatabaseWaiter(previous_); }
    platform::WaitAnswer waitOn(qint64, int) override {
        ++asked;
        stopped = true;
        return platform::WaitAnswer::GiveUp;
    }
    bool refusesStatements() const override { return stopped; }
    int asked = 0;  // each ask is a notice shown
    bool stopped = false;

private:
    platform::DatabaseWaiter* previous_;
};

// Another program takes the database for itself (BEGIN EXCLUSIVE) as the
// connection starts its `at`-th statement that can meet it: one started
// while the connection holds no part of the file, so that the other
// program can take it at once. That statement, or the first one after it
// that touches the file, waits.
class HeldFromStatement {
public:
    HeldFromStatement(sqlite3* db, QString file, int at)
        : db_(db), file_(std::move(file)), at_(at) {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &HeldFromStatement::traced, this);
    }
    // The other program lets the file go once the action is over.
    ~HeldFromStatement() {
        sqlite3_trace_v2(db_, 0, nullptr, nullptr);
        if (other_) other_->release();
    }
    HeldFromStatement(const HeldFromStatement&) = delete;
    HeldFromStatement& operator=(const HeldFromStatement&) = delete;
    bool fired() const { return other_.has_value(); }
    bool held() const { return other_ && other_->held(); }
    const QString& statement() const { return statement_; }

private:
    static int traced(unsigned, void* self, void* statement, void* text) {
        auto* h = static_cast<HeldFromStatement*>(self);
        const char* sql = static_cast<const char*>(text);
        if (h->other_ || (sql && sql[0] == '-' && sql[1] == '-') ||
            sqlite3_txn_state(h->db_, nullptr) != SQLITE_TXN_NONE)
            return 0;
        if (++h->count_ != h->at_) return 0;
        h->statement_ = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
        h->other_.emplace(h->file_, testsupport::HeldDatabase::kWrite, 30000);
        return 0;
    }

    sqlite3* db_;
    QString file_;
    int at_;
    int count_ = 0;
    QString statement_;
    std::optional<testsupport::HeldDatabase> other_;
};

// Each action stopped while another program holds the database, at its
// first statement that waits and at the next: the user is told once, with
// the given-up text, and asked once (no second notice); the form, the
// values it sets program-wide, the status panels and every row are as
// before the action, and the form stays open. A period correction given up
// shows again the period the window stands for.
TEST_F(RetypedPeriodTest, AStoppedWaitGivesEachActionUpWithOneMessage) {
    // Other programs on the file: this connection lets it go between uses.
    db().exec(QStringLiteral("PRAGMA locking_mode=NORMAL"), {}, platform::ExecMode::FailOnError);
    db().scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    for (const auto& a : userActions()) {
        SCOPED_TRACE(a.name);
        for (int at : {1, 2}) {
            SCOPED_TRACE(at);
            a.start();
            closed = false;
            Window shown = window();
            if (a.showsThePeriodInForce)
                shown.controls[QStringLiteral("MkePeriodo")].text = maskOfPeriod(gsPeriodo);
            const FormState state = model->state;
            const QStringList rows = allRows(db().handle());
            const QString periodo = gsPeriodo;
            const QString panelPeriodo = panel(StatusPanel::Periodo);
            messages.clear();
            if (a.answer) messages.answer(a.answer);
            int asked = 0;
            bool ran = false;
            QString held;
            {
                StopAtOnce user;
                HeldFromStatement other(db().handle(), dbPath(), at);
                ran = logic->runAction(a.act);
                asked = user.asked;
                if (!other.fired()) continue;
                ASSERT_TRUE(other.held());
                held = other.statement();
            }
            SCOPED_TRACE(held.toStdString());
            // Given up and told by the action's guard.
            QList<testsupport::ShownBox> said = messages.shown();
            if (a.answer && !said.isEmpty()) said.removeFirst();
            EXPECT_FALSE(ran);
            EXPECT_EQ(asked, 1);
            ASSERT_EQ(said.size(), 1) << prompts(said);
            EXPECT_EQ(said.last().prompt, platform::waitGivenUpText());
            EXPECT_EQ(said.last().title, QStringLiteral("Mensaje"));
            EXPECT_EQ(differencesFrom(shown).join(u'\n').toStdString(), "");
            EXPECT_TRUE(model->state == state);
            EXPECT_EQ(gsPeriodo, periodo);
            EXPECT_EQ(panel(StatusPanel::Periodo), panelPeriodo);
            EXPECT_FALSE(closed);
            EXPECT_FALSE(db().inTransaction());
            EXPECT_EQ(allRows(db().handle()), rows);
        }
    }
}

// A saved declaration (its boxes, its answers, the months of box 173's
// proportion, a worker of its fee-receipt list) opened with each statement
// of the opening failing in turn. The form either opens with the whole
// declaration, as the opening without a fault shows it and with the same
// working rows, or the opening is given up with the reporter's box and the
// form and the database stand as before it; never a part of the
// declaration (box 173 worked out again without its months). A Grabar then
// stores nothing in the place of the declaration. The period entry of a
// new declaration whose check for the stored one fails is given up too,
// never taken for a period without a declaration.
TEST_F(RetypedPeriodTest, AFailedReadOfAStoredDeclarationGivesTheActionUp) {
    newForm();
    typePeriodKeys(QStringLiteral("052024"), false, true);
    for (int regime : {renta::Especial, renta::General, renta::Especial})
        clickOption(model->answers.optRenta, regime);
    typeAmount(100, QStringLiteral("100000"));
    // Two months given to box 173's assistant.
    clickOption(model->answers.optGra, Si);
    model->FrmCoeficiente.setCell(1, CoeficienteIgv::VenNac, QStringLiteral("1000"));
    model->FrmCoeficiente.setCell(2, CoeficienteIgv::VenNac, QStringLiteral("1500"));
    model->FrmCoeficiente.setCell(2, CoeficienteIgv::VenNoGra, QStringLiteral("1000"));
    model->FrmCoeficiente.Aceptar();
    ASSERT_FALSE(model->text(173).isEmpty());
    model->hooks.ValIdent = nullptr;
    model->hooks.ValPreguntas = nullptr;
    logic->CmdGrabar_Click();
    ASSERT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM CAB")).toInt(), 1);
    ASSERT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM coef")).toInt(), 3);
    db().exec(QStringLiteral("INSERT INTO F985RDCAB (tip_doc_d, doc_id_d, periodo, formulario, "
                             "tip_retencion, tip_doc_ret, num_doc_ret, Apellido_p) VALUES "
                             "(6, ?, '202405', ?, 'R', 1, '40000001', 'QUISPE')"),
              {kTaxpayer.left(11), gsFormulario}, platform::ExecMode::FailOnError);
    // The rows of the stored tables: the working copies that a given-up
    // opening began are emptied first by the next opening.
    auto storedRows = [&] {
        QStringList rows = allRows(db().handle());
        rows.removeIf([](const QString& r) { return r.startsWith(u"tmp", Qt::CaseInsensitive); });
        return rows;
    };
    const QStringList stored = storedRows();

    // The opening without a fault.
    makeForm(QStringLiteral("202405"));
    ASSERT_TRUE(logic->runAction([&] { ASSERT_TRUE(logic->Form_Load()); }));
    const Window whole = window();
    const QStringList wholeRows = allRows(db().handle());
    ASSERT_EQ(model->text(100), QStringLiteral("100,000"));
    ASSERT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM TMPF985RDCAB")).toInt(), 1);

    int givenUp = 0, openedWhole = 0, partial = 0, statements = 0;
    for (int k = 1;; ++k) {
        SCOPED_TRACE(k);
        makeForm(QStringLiteral("202405"));
        closed = false;
        const Window before = window();
        messages.clear();
        bool ran = false, opened = false;
        QString failed;
        {
            testsupport::StatementFault fault(db().handle(), k);
            ran = logic->runAction([&] { opened = logic->Form_Load(); });
            if (!fault.fired()) break;
            failed = fault.failed();
        }
        ++statements;
        SCOPED_TRACE(failed.toStdString());
        if (ran && opened) {
            const QStringList differs = differencesFrom(whole);
            ++(differs.isEmpty() && allRows(db().handle()) == wholeRows ? openedWhole : partial);
            EXPECT_EQ(differs.join(u'\n').toStdString(), "");
            EXPECT_EQ(allRows(db().handle()), wholeRows);
            continue;
        }
        // Given up by the guard, or refused by the load itself with its
        // own box (the working tables that could not be emptied): either
        // way the form does not open.
        ++givenUp;
        const QList<testsupport::ShownBox> said = messages.shown();
        ASSERT_EQ(said.size(), 1);
        if (!ran) {
            EXPECT_EQ(said.last().prompt, kGivenUp);
            EXPECT_EQ(said.last().title, QStringLiteral("Mensaje"));
            EXPECT_EQ(differencesFrom(before).join(u'\n').toStdString(), "");
        }
        EXPECT_FALSE(logic->loaded());
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(storedRows(), stored);

        // What a Grabar on the form as the opening left it does: the
        // stored declaration is kept whole.
        messages.clear();
        messages.answer(platform::vbYes);
        logic->runAction([&] { logic->CmdGrabar_Click(); });
        EXPECT_EQ(storedRows(), stored);
    }
    std::printf(
        "opening a saved declaration: %d statements failed in turn, %d not opened, %d "
        "opened whole, %d opened a part\n",
        statements, givenUp, openedWhole, partial);
    EXPECT_GT(givenUp, 0);

    // The period of the stored declaration typed for a new one.
    const QString exists = QStringLiteral(
        "!El formulario que desea ingresar ya existe, elija la opción Modificar formularios o "
        "corrija el período!");
    auto typed052024 = [&] { typePeriodKeys(QStringLiteral("052024"), false, true); };
    newForm();
    messages.clear();
    ASSERT_TRUE(logic->runAction(typed052024));
    ASSERT_FALSE(messages.shown().isEmpty());
    EXPECT_EQ(messages.shown().first().prompt, exists);
    bool checked = false;
    for (int k = 1; !checked; ++k) {
        SCOPED_TRACE(k);
        newForm();
        const Window before = window();
        const QString panelPeriodo = panel(StatusPanel::Periodo);
        messages.clear();
        bool ran = false;
        {
            testsupport::StatementFault fault(db().handle(), k);
            ran = logic->runAction(typed052024);
            ASSERT_TRUE(fault.fired());
            checked = fault.failed().startsWith(QStringLiteral("SELECT 1 FROM CAB"));
        }
        if (!checked) continue;
        EXPECT_FALSE(ran);
        ASSERT_EQ(messages.shown().size(), 1);
        EXPECT_EQ(messages.shown().first().prompt, kGivenUp);
        EXPECT_EQ(differencesFrom(before).join(u'\n').toStdString(), "");
        EXPECT_EQ(panel(StatusPanel::Periodo), panelPeriodo);
        EXPECT_EQ(storedRows(), stored);
    }
}

}  // namespace
}  // namespace declaration::testing
