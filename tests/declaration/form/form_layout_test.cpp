// The tab handlers, the debt determination's rows by period, its columns
// and scrolling, and the closing and reopening of a concept's debt boxes.
#include "tests/declaration/form/form_fixture.h"

namespace declaration::testing {
namespace {

// Opens a declaration of a given period and checks how the form arranges itself: which controls
// show, where they stand, what their captions say and which boxes are open. A fresh model and
// logic are made for each period, the period is typed as a user would, and the tests then change
// tabs, scroll or close a concept and read the resulting control states. Positions are compared as
// exact numbers. Because the period decides which rows and columns appear, many cases sit just
// before and just after a change.
class LayoutTest : public FormTest {
public:
    // A new declaration of a period, laid out as the period entry does.
    void newOf(const QString& mask, bool withholdings = false) {
        // Builds a new model and logic, so newOf can be called again in a loop without closed
        // boxes or answers left from the period before.
        openNew();
        chooseTaxpayer(kTaxpayer);
        // Answered before the period is typed, so that the answer is already there when the period
        // entry lays out the form.
        if (withholdings) model->answers.optClientes.setValue(Si, true);
        typePeriod(mask);
        // A failed ASSERT leaves this helper but not the test that called it, which goes on to its
        // own checks.
        ASSERT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
    }
    // -1 stands for a control whose top was not set. Scrolled frames have negative tops too, such
    // as -1710, so a negative value alone does not mean that it is missing.
    int top(const char* name) const { return ctl(QLatin1String(name)).top.value_or(-1); }
    int boxTop(int box) const {
        return ctl(QStringLiteral("txtvalor(%1)").arg(box)).top.value_or(-1);
    }
    bool shown(const char* name) const { return ctl(QLatin1String(name)).visible; }
};

// The period picks the date of the question: 10/2012 asks for 30 June, 06/2013 for 30 April and
// 09/2013 for 31 July. 04/2013 asks nothing, and 07/2012 still offers the older choice of systems.
TEST_F(LayoutTest, IncomeStatementQuestionDateByPeriod) {
    struct Case {
        const char* mask;
        // Points at the global itself, so the value is read after the tab change and not when the
        // table is built.
        bool* flag;  // nullptr: no flag, question hidden
        const char* date;
    };
    const Case cases[] = {
        {"07/2012", nullptr, nullptr},
        {"10/2012", &gbEstGanJunio, "30 de junio"},
        {"06/2013", &gbEstGanAbril, "30 de abril"},
        {"09/2013", &gbEstGanJulio, "31 de julio"},
        {"04/2013", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        newOf(QString::fromLatin1(c.mask));
        model->answers.optRenta.setValue(renta::General, true);
        logic->selectTab(TabStrip::SSTab1, 2);
        EXPECT_EQ(logic->tab1(), 2);
        const bool flags[] = {gbEstGanMarzo, gbEstGanJunio, gbEstGanAbril, gbEstGanJulio};
        // The flags are globals and outlive the form. 04/2013 runs after three rows that set one
        // each, so it also proves that a period without the question clears them.
        for (bool f : flags) {
            if (!c.flag) EXPECT_FALSE(f);
        }
        if (c.flag) {
            EXPECT_TRUE(*c.flag);
            EXPECT_TRUE(shown("frmEstGanPer"));
            EXPECT_TRUE(ctl("lblEstGanPerd").caption.contains(QString::fromLatin1(c.date)));
        } else if (QLatin1String(c.mask) == QLatin1String("07/2012")) {
            EXPECT_TRUE(shown("Opt_A(1)"));  // the systems before 201208
            EXPECT_TRUE(model->answers.Opt_A.enabled(1));
        } else {
            EXPECT_FALSE(shown("frmEstGanPer"));
        }
    }
}

TEST_F(LayoutTest, FailingCheckOnLeavingIdentificationKeepsTheKeyEditable) {
    newOf(QStringLiteral("05/2010"));
    model->hooks.ValIdent = [this](const QString&) {
        // The check moves the strip back itself and then fails, so one tab change runs inside
        // another. The outer one must stop there; if it went on, it would disable the taxpayer and
        // the period while the user still has to correct them.
        logic->selectTab(TabStrip::SSTab1, 0);
        return false;
    };
    logic->selectTab(TabStrip::SSTab1, 1);
    EXPECT_EQ(logic->tab1(), 0);
    EXPECT_TRUE(ctl("CmbRuc").enabled);
    EXPECT_TRUE(ctl("MkePeriodo").enabled);

    // Failing question check: tab 0 again.
    model->hooks.ValIdent = nullptr;
    // This check fails without touching the tabs, so here it is the form that has to go back to
    // tab 0. The first hook is removed beforehand to let the change get as far as the questions.
    model->hooks.ValPreguntas = [](const QString&) { return false; };
    logic->selectTab(TabStrip::SSTab1, 2);
    EXPECT_EQ(logic->tab1(), 0);
    EXPECT_TRUE(ctl("CmbRuc").enabled);

    model->hooks.ValPreguntas = nullptr;
    logic->selectTab(TabStrip::SSTab1, 1);
    // With both checks out of the way the change goes through, and only then are the taxpayer and
    // the period closed to editing.
    EXPECT_EQ(logic->tab1(), 1);
    EXPECT_FALSE(ctl("CmbRuc").enabled);
    EXPECT_FALSE(ctl("MkePeriodo").enabled);
    EXPECT_EQ(ctl("SSTab1").helpId, 1022);
}

TEST_F(LayoutTest, IesBoxesCloseAtEveryTabChangeFrom200412) {
    for (const char* mask : {"11/2004", "12/2004"}) {
        SCOPED_TRACE(mask);
        newOf(QString::fromLatin1(mask));
        logic->selectTab(TabStrip::SSTab1, 1);
        // Opened and filled after tab 1 is reached, so that the change to tab 7 is the one step
        // left that can close and empty the box.
        model->Habcasilla(543);
        model->setText(543, QStringLiteral("500"));
        logic->selectTab(TabStrip::SSTab1, 7);
        const bool closes = QLatin1String(mask) == QLatin1String("12/2004");
        EXPECT_EQ(model->box(543).enabled, !closes);
        EXPECT_EQ(model->Vacio(543), closes);
    }
}

// Follows the debt rows through the periods in which one appears, moves or closes. A box can be
// visible and still closed, as 318 is in 01/2004, so the two states are checked apart.
TEST_F(LayoutTest, DebtRowsByPeriod) {
    struct Case {
        const char* mask;
        bool withholdings;
        // Gets the fixture as an argument, which lets each row read the form as it stands after
        // its own period has been typed.
        std::function<void(LayoutTest&)> check;
    };
    const Case cases[] = {
        {"05/2002", false,
         [](LayoutTest& t) {
             EXPECT_FALSE(t.shown("fraigv1"));
             EXPECT_FALSE(t.shown("fraIgv3"));
             EXPECT_FALSE(t.shown("vsVertical"));
             EXPECT_EQ(t.top("fraIgv2"), 1300);
         }},
        {"06/2002", false, [](LayoutTest& t) { EXPECT_FALSE(t.shown("fraigv1")); }},
        {"06/2002", true,
         [](LayoutTest& t) {
             // The withholding answer alone brings this row in: the same period without it hides
             // the row, and 09/2002 shows it without the answer.
             EXPECT_TRUE(t.shown("fraigv1"));
             EXPECT_FALSE(t.shown("fraIgv3"));
             EXPECT_EQ(t.top("fraigv1"), 850);
             EXPECT_TRUE(t.shown("vsVertical"));
             // The scroll range grows with the rows: 2 here, 3 in 10/2002 and 4 in 07/2007.
             EXPECT_EQ(t.logic->vsMax, 2);
         }},
        {"09/2002", false,
         [](LayoutTest& t) {
             EXPECT_TRUE(t.shown("fraigv1"));
             EXPECT_FALSE(t.shown("fraIgv3"));
         }},
        {"10/2002", false,
         [](LayoutTest& t) {
             EXPECT_TRUE(t.shown("fraIgv3"));
             EXPECT_EQ(t.top("fraEtiquetas1"), 1420);
             EXPECT_FALSE(t.shown("Label28"));
             EXPECT_EQ(t.logic->vsMax, 3);
         }},
        {"03/2003", false, [](LayoutTest& t) { EXPECT_FALSE(t.model->box(318).visible); }},
        {"04/2003", false,
         [](LayoutTest& t) {
             // Shown on its row; its state is the one it had (the first
             // period typed closed it while no period was known yet).
             EXPECT_TRUE(t.model->box(318).visible);
             EXPECT_TRUE(t.shown("Label28"));
             EXPECT_EQ(t.boxTop(145), 570);
             EXPECT_EQ(t.top("fraEtiquetas1"), 1705);
         }},
        {"01/2004", false,
         [](LayoutTest& t) {
             EXPECT_TRUE(t.model->box(318).visible);  // shown, closed before April
             EXPECT_FALSE(t.model->box(318).enabled);
         }},
        {"10/2004", false, [](LayoutTest& t) { EXPECT_TRUE(t.model->box(318).visible); }},
        {"11/2004", false,
         [](LayoutTest& t) {
             EXPECT_FALSE(t.model->box(318).visible);
             EXPECT_EQ(t.boxTop(351), 315);
             EXPECT_EQ(t.boxTop(352), 585);
         }},
        {"02/2005", false,
         [](LayoutTest& t) {
             EXPECT_FALSE(t.model->box(328).visible);
             EXPECT_EQ(t.boxTop(306), 285);
         }},
        {"03/2005", false,
         [](LayoutTest& t) {
             EXPECT_TRUE(t.model->box(328).visible);
             EXPECT_TRUE(t.model->box(328).enabled);
             EXPECT_FALSE(t.model->box(318).visible);
             // Box 328 takes a row above this one, which moves down by 285, from 285 in 02/2005 to
             // 570.
             EXPECT_EQ(t.boxTop(306), 570);
             EXPECT_EQ(t.ctl("lblVentas(38)").caption, "Impues.Temp.Activos Netos(Ley N°28424)");
             EXPECT_EQ(t.top("Label28"), 1990);
             EXPECT_EQ(t.top("fraigv1"), 1415);
         }},
        {"02/2006", false,
         [](LayoutTest& t) {
             EXPECT_TRUE(t.model->box(328).visible);
             EXPECT_FALSE(t.model->box(328).enabled);  // January and February
         }},
        {"06/2007", false,
         [](LayoutTest& t) {
             EXPECT_EQ(t.top("fraetiquetas2"), 2280);
             EXPECT_EQ(t.logic->vsMax, 3);
         }},
        {"07/2007", false,
         [](LayoutTest& t) {
             // One row of 285 below its place in 03/2005: 1415 + 285 = 1700. The frame
             // fraetiquetas2 moves by two rows, from 2280 to 2850.
             EXPECT_EQ(t.top("fraigv1"), 1700);
             EXPECT_EQ(t.ctl("fraigv1").height.value_or(0), 870);
             EXPECT_EQ(t.ctl("fraIgv3").height.value_or(0), 870);
             EXPECT_EQ(t.top("fraTerceraDeter"), 1705);
             EXPECT_EQ(t.top("fraetiquetas2"), 2850);
             EXPECT_EQ(t.logic->vsMax, 4);
         }},
        {"02/2020", false,
         [](LayoutTest& t) {
             EXPECT_TRUE(t.model->box(306).visible);
             EXPECT_FALSE(t.model->box(336).visible);
         }},
        {"03/2020", false,
         [](LayoutTest& t) {
             EXPECT_FALSE(t.model->box(306).visible);
             EXPECT_TRUE(t.model->box(336).visible);
             // The same top that box 306 has in 03/2005: 336 takes its place on the row while 306
             // is hidden.
             EXPECT_EQ(t.boxTop(336), 570);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + (c.withholdings ? " with withholdings" : ""));
        newOf(QString::fromLatin1(c.mask), c.withholdings);
        logic->selectTab(TabStrip::SSTab1, 7);
        EXPECT_EQ(logic->tab1(), 7);
        c.check(*this);
    }
}

// The scroll value chooses which three neighbouring columns show, out of a list that depends on
// the period and the rice answer. With rice in 10/2000, value 1 starts at the own IGV and value 2
// one column further on. Where two columns are left, as in 10/2000 with value 3, the third heading
// is empty and hidden.
TEST_F(LayoutTest, ColumnsFollowTheHorizontalScroll) {
    struct Case {
        const char* mask;
        bool rice;
        int value;
        QStringList heads;
        QStringList frames;
    };
    const Case cases[] = {
        {"10/2000",
         true,
         1,
         {"IGV Cta Propia", "IGV Productor de arroz", "Renta"},
         {"fraDeudaPropia", "fraDeudaAgrario", "fraDeudaRenta"}},
        {"10/2000",
         true,
         2,
         {"IGV Productor de Arroz", "Renta", "4ta Categoría (Retenc.)"},
         {"fraDeudaAgrario", "fraDeudaRenta", "fraDeuda4ta"}},
        {"10/2000",
         false,
         3,
         {"4ta Categoría (Retenc.)", "IES (Retenciones)", ""},
         {"fraDeuda4ta", "fraDeudaIes"}},
        {"11/2000",
         false,
         1,
         {"IGV Cta Propia", "Renta", "4ta categoría (Retenc.)"},
         {"fraDeudaPropia", "fraDeudaRenta", "fraDeuda4ta"}},
        {"04/2001",
         false,
         2,
         {"Renta", "4ta Categoría (Retenc.)", "IES (Retenciones)"},
         {"fraDeudaRenta", "fraDeuda4ta", "fraDeudaIes"}},
        {"04/2004",
         false,
         4,
         {"4ta Categoría (Retenc.)", "IES (Retenciones)", "IVAP"},
         {"fraDeuda4ta", "fraDeudaIes", "fraIvapDeuda"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " " + std::to_string(c.value));
        newOf(QString::fromLatin1(c.mask));
        // Comes after newOf, because newOf builds a new model and an earlier answer would be lost
        // with the old one.
        if (c.rice) model->answers.optArroz.setValue(Si, true);
        logic->HScroll1_Change(c.value);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ctl(controlName("eti", i)).caption, c.heads.value(i)) << i;
        EXPECT_EQ(ctl("eti(2)").visible, c.frames.size() == 3);
        for (int i = 0; i < c.frames.size(); ++i) {
            EXPECT_TRUE(ctl(c.frames[i]).visible) << c.frames[i].toStdString();
            // Columns stand 1920 apart from the left edge: 0, 1920 and 3840.
            EXPECT_EQ(ctl(c.frames[i]).left.value_or(-1), i * 1920) << c.frames[i].toStdString();
            // The whole column lies inside the viewport.
            EXPECT_LE(ctl(c.frames[i]).left.value_or(0) + ctl(c.frames[i]).width.value_or(0),
                      ctl("Frame11").width.value_or(0))
                << c.frames[i].toStdString();
        }
        // The frames that are not expected have to be hidden, since one left visible from another
        // scroll value could cover a column.
        for (const char* f : {"fraDeudaPropia", "fraImpArroz", "fraDeudaAgrario", "fraDeudaRenta",
                              "fraDeuda4ta", "fraDeudaIes", "fraIvapDeuda"})
            if (!c.frames.contains(QLatin1String(f))) EXPECT_FALSE(shown(f)) << f;
    }

    // Value 4 before 200404 keeps the columns of the value before.
    newOf(QStringLiteral("03/2004"));
    logic->HScroll1_Change(2);
    logic->HScroll1_Change(4);
    // Renta heads the first column at value 2, so finding it here shows that value 4 changed
    // nothing.
    EXPECT_EQ(ctl("eti(0)").caption, "Renta");
}

TEST_F(LayoutTest, VerticalScrollMovesTheRowsTwoAtATime) {
    newOf(QStringLiteral("05/2010"));
    logic->Subeframe(1);
    EXPECT_EQ(top("fraDeudaPropia"), 0);
    EXPECT_EQ(top("fraEtiquetas"), 0);
    EXPECT_EQ(ctl("fraEtiquetas").height.value_or(0), 2850);
    logic->vsVertical_Change(4);
    // Each step of the scroll moves two rows of 285, that is 570, and value 1 is the top. Value 4
    // is three steps: 3 x 570 = 1710 upwards.
    EXPECT_EQ(top("fraDeudaRenta"), -1710);
    EXPECT_EQ(top("fraIvapDeuda"), -1710);
    // The label frame grows by as much as it moves up, 2850 + 1710 = 4560, so its lower edge stays
    // where it was.
    EXPECT_EQ(ctl("fraEtiquetas").height.value_or(0), 4560);
    EXPECT_EQ(ctl("vsVertical").text, "4");
}

TEST_F(LayoutTest, ClosingAConceptOfALoadedRectificationEmptiesItsBoxes) {
    // The boxes are filled inside the load, at the point where stored boxes are read, and so count
    // as part of the saved declaration.
    openSaved(QStringLiteral("201005"), false, [](DeclarationModel& m) {
        for (int n : {302, 303, 305, 307, 317}) m.setText(n, QStringLiteral("100"));
    });
    model->answers.OptRectifica.setValue(Si, true);
    // This flag is what separates the two halves of the test: with it set, closing concept 1
    // empties its five boxes, while the new declaration below keeps 303 and empties 307.
    model->state.bRectificaCargada = true;
    logic->DesDeuda(1);
    for (int n : {302, 303, 305, 307, 317}) EXPECT_TRUE(model->Vacio(n)) << n;
    EXPECT_TRUE(model->box(303).locked);
    EXPECT_FALSE(model->box(302).enabled);

    // A new rectifying declaration empties only the payable box.
    newOf(QStringLiteral("05/2010"));
    model->setText(303, QStringLiteral("100"));
    model->answers.OptRectifica.setValue(Si, true);
    logic->DesDeuda(1);
    EXPECT_FALSE(model->Vacio(303));
    EXPECT_TRUE(model->Vacio(307));

    // Reopening writes the loaded payable amounts back.
    model->state.aValorCargado[0] = QStringLiteral("750");
    // Closing concept 0 writes 0 into box 189. Reopening it has to bring back the loaded 750,
    // which is kept in aValorCargado under the number of the concept.
    logic->DesDeuda(0);
    EXPECT_EQ(model->text(189), "0");
    logic->HabDeuda(0);
    EXPECT_TRUE(model->box(189).enabled);
    EXPECT_FALSE(model->box(189).locked);
    EXPECT_EQ(model->text(189), "750");
}

TEST_F(LayoutTest, FourthCategoryClosesFrom2008) {
    newOf(QStringLiteral("01/2008"));
    EXPECT_FALSE(ctl("SSTab1.Tab(3)").enabled);
    // Closed boxes are locked, not just out of reach behind the disabled tab.
    for (int n : {372, 374, 379, 543}) EXPECT_TRUE(model->box(n).locked) << n;
    EXPECT_TRUE(model->Vacio(379));

    // Goes through the steps of newOf by hand, because the rectification answer has to be given
    // between the taxpayer and the period.
    openNew();
    chooseTaxpayer(kTaxpayer);
    model->answers.OptRectifica.setValue(No, true);
    typePeriod(QStringLiteral("12/2007"));
    EXPECT_TRUE(ctl("SSTab1.Tab(3)").enabled);
}

}  // namespace
}  // namespace declaration::testing
