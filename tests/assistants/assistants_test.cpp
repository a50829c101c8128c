/*
 * Exercises the box assistants' models without a window: a test fills the globals, the declaration
 * model and the fake rates, loads an assistant, calls the event handlers a window would call, and
 * compares fields, boxes and messages. The load takes in that state, so it is set up first.
 * Aceptar carries the amounts from the fields to the model's boxes and to the gaCas arrays, where
 * a later opening finds them. The fixture blanks those arrays before each test, so an amount
 * accepted in one does not show in the next.
 */
#include <QRegularExpression>

#include "assistants/asi_boxes.h"
#include "tests/assistants/fixture.h"

using namespace assistants;
using namespace assistants::testing;

namespace {

// Types a text into field i as a user does: focus, keys, leaving.
template <typename Typing>
void typeInto(Typing& w, int i, const QString& text) {
    // GotFocus runs before the text is read, since the handler may rewrite the field on entry.
    w.TxtValorIgv_GotFocus(i);
    QString now = w.TxtValorIgv[i].text;
    // The typed text replaces the old one, so typing an empty text stands for deleting the
    // content.
    if (!text.isEmpty() || !now.isEmpty()) now.clear();
    for (QChar c : text) {
        int key = c.unicode();
        // The handler takes the key by reference and sets it to 0 to refuse it; a refused key adds
        // nothing to the text.
        w.TxtValorIgv_KeyPress(i, key);
        if (key) now += QChar(key);
    }
    // The text arrives in one piece after the last key, so the fields that depend on it are
    // computed from the final amount and not key by key.
    w.setText(i, now);
    w.TxtValorIgv_LostFocus(i);
}

class AsisIgvTest : public AssistantTest {
protected:
    // Rates, gsPeriodo and the box's text must be in place before this call, because Form_Load
    // settles the rows and what they show.
    AsisIgv open(int box) {
        AsisIgv w(model, params, rates);
        w.Form_Load(box);
        return w;
    }
};

TEST_F(AsisIgvTest, BoundModeRowsAndTheirBoundsOnAceptar) {
    // Both bound rows start before the fixture's period 200401, so each gives a row: 0.18 to
    // 0.18054 and 0.19 to 0.19000.
    rates.updaterBounds();
    model.setText(126, QStringLiteral("1"));
    AsisIgv w(model, params, rates);
    w.Form_Load(126);
    EXPECT_EQ(w.caption, QStringLiteral("Asistente de la Casilla 126"));
    ASSERT_EQ(w.nFilas, 2);
    EXPECT_EQ(w.lblTasVig[1].caption, QStringLiteral("18 %"));
    EXPECT_EQ(w.lblTasVig[2].caption, QStringLiteral("19 %"));
    EXPECT_FALSE(w.TxtValorIgv[2].locked);  // taxes are typed in bound mode
    EXPECT_FALSE(w.TxtValorIgv[5].visible);

    struct Case {
        int row;
        const char* tax;
        // On a base of 1,000 the first row allows 180 up to 180.54, rounded to 181, so 179 and 182
        // fall outside. The second row's two factors are equal, which leaves 190 alone.
        bool accepted;
    } cases[] = {{1, "180", true}, {1, "181", true},  {1, "179", false}, {1, "182", false},
                 {2, "190", true}, {2, "189", false}, {2, "191", false}};
    for (const auto& c : cases) {
        // Blanks both rows, so that a tax left by the previous case cannot cause the refusal
        // counted here.
        for (int i = 1; i <= 4; ++i) w.setText(i, QString());
        // Row r has its base in field 2r-1 and its tax in field 2r: row 2 uses fields 3 and 4, the
        // sub-boxes 212 and 213 of the message below.
        w.setText(2 * c.row - 1, QStringLiteral("1,000"));
        w.setText(2 * c.row, QString::fromLatin1(c.tax));
        messages.clear();
        EXPECT_EQ(w.ValidaAsis(), c.accepted) << c.row << " " << c.tax;
        EXPECT_EQ(messages.count(), c.accepted ? 0 : 1);
    }
    // The refusal's exact text, also left in gsMensaje.
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("La casilla 213 no puede ser mayor a la (casilla 212)  *0.19000    "
                             "= 190 ni menor a la (casilla  212 ) *0.19       = 190"));
    // The refusal on Aceptar has no title and a critical icon; the notice shown on a focus change
    // carries the window's caption and an information icon.
    EXPECT_EQ(messages.last().title, QString());
    EXPECT_EQ(messages.last().icon(), platform::vbCritical);
    EXPECT_EQ(gsMensaje, messages.last().prompt);
}

TEST_F(AsisIgvTest, BoundModeZeroTaxWaitsForTheNextFocusAndAceptarRefusesIt) {
    rates.updaterBounds();
    model.setText(126, QStringLiteral("1"));
    AsisIgv w = open(126);
    typeInto(w, 1, QStringLiteral("1000"));
    typeInto(w, 2, QStringLiteral("0"));
    EXPECT_EQ(w.TxtValorIgv[2].text, QStringLiteral("0"));
    // Leaving the field just notes the breach; the box waits until another field takes the focus.
    EXPECT_TRUE(w.bAvisoLimite);
    EXPECT_EQ(messages.count(), 0);
    // Once, also when the field takes the focus again while the box shows.
    int again = 0;
    // Plays a window that gets its focus back while the box is up. The limit of 3 ends the
    // recursion if the notice were shown again from inside itself.
    messages.onShow = [&](const testsupport::ShownBox&) {
        if (again++ < 3) w.TxtValorIgv_GotFocus(3);
    };
    w.TxtValorIgv_GotFocus(3);
    // The hook refers to locals of this test, while messages belongs to the fixture; it also must
    // not run for a box that Aceptar shows below.
    messages.onShow = nullptr;
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("La casilla 211 no puede ser mayor a la ( casilla 210 ) * 0.18054    "
                             "=181  ni menor a la ( casilla 210) * 0.18       = 180"));
    EXPECT_EQ(messages.last().icon(), platform::vbInformation);
    EXPECT_EQ(messages.last().title, w.caption);
    // Having shown the notice does not settle the matter: a tax of 0 on a base of 1,000 is still
    // below 180.
    EXPECT_FALSE(w.cmdAceptar_Click(0));
}

TEST_F(AsisIgvTest, BoundModeTaxBeforeItsBaseIsRefused) {
    rates.updaterBounds();
    model.setText(126, QStringLiteral("1"));
    AsisIgv w = open(126);
    int key = '5';
    // Field 1, the base, is blank, so the key typed into its tax is turned to 0 and the message
    // names sub-box 210, the first of box 126.
    w.TxtValorIgv_KeyPress(2, key);
    EXPECT_EQ(key, 0);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt, QStringLiteral("Debe ingresar primero la casilla 210"));
    EXPECT_EQ(messages.last().icon(), platform::vbCritical);
}

TEST_F(AsisIgvTest, RateModeRowsAndComputedTaxes) {
    // The rates carry blanks around them, and the captions below show that these do not matter: "
    // 0.18 " becomes "18 %".
    rates.rates = {{QStringLiteral("200101"), QStringLiteral(" 0.18 ")},
                   {QStringLiteral("200308"), QStringLiteral(" 0.19 ")},
                   {QStringLiteral("200310"), QStringLiteral(" 0.18 ")}};
    gsPeriodo = QStringLiteral("200401");
    model.setText(102, QStringLiteral("(1)"));
    AsisIgv w = open(102);
    ASSERT_EQ(w.nFilas, 2);  // a repeated rate is listed once
    EXPECT_EQ(w.lblTasVig[1].caption, QStringLiteral("18 %"));
    EXPECT_EQ(w.lblTasVig[2].caption, QStringLiteral("19 %"));
    EXPECT_TRUE(w.TxtValorIgv[2].locked);
    // The computed taxes are locked and stay out of the tab order, so the focus goes from base to
    // base.
    EXPECT_EQ(w.tabOrder, (QList<int>{1, 3}));
    typeInto(w, 3, QStringLiteral("50"));
    EXPECT_EQ(w.TxtValorIgv[4].text, QStringLiteral("10"));  // 9.5 rounds up
    typeInto(w, 3, QStringLiteral("1234"));
    EXPECT_EQ(w.TxtValorIgv[3].text, QStringLiteral("1,234"));
    // 1,234 * 0.19 = 234.46, which rounds to 234. With row 1 blank, the totals in fields 9 and 10
    // repeat row 2.
    EXPECT_EQ(w.TxtValorIgv[4].text, QStringLiteral("234"));
    EXPECT_EQ(w.TxtValorIgv[9].text, QStringLiteral("1,234"));
    EXPECT_EQ(w.TxtValorIgv[10].text, QStringLiteral("234"));
    int letter = 'a';
    w.TxtValorIgv_KeyPress(1, letter);
    EXPECT_EQ(letter, 0);

    // Box 102 holds its totals between parentheses; the next opening
    // shows them without.
    ASSERT_TRUE(w.cmdAceptar_Click(0));
    EXPECT_EQ(model.text(102), QStringLiteral("(1,234)"));
    // Field 3 is the third sub-box of box 102, whose sub-boxes start at 200; hence index 202. The
    // array keeps the amount without parentheses.
    EXPECT_EQ(gaCasAsisIgv[202], QStringLiteral("1,234"));
    AsisIgv again = open(102);
    EXPECT_EQ(again.TxtValorIgv[3].text, QStringLiteral("1,234"));
    EXPECT_EQ(again.TxtValorIgv[9].text, QStringLiteral("1,234"));
}

TEST_F(AsisIgvTest, OneRateRowInForceListsNoRow) {
    // The single rate starts in 200308, later than the period 200301. The eight row fields are
    // hidden, while the base total stays visible.
    rates.rates = {{QStringLiteral("200308"), QStringLiteral("0.19")}};
    gsPeriodo = QStringLiteral("200301");
    AsisIgv w = open(102);
    EXPECT_EQ(w.nFilas, 0);
    for (int i = 1; i <= 8; ++i) EXPECT_FALSE(w.TxtValorIgv[i].visible) << i;
    EXPECT_TRUE(w.TxtValorIgv[9].visible);
}

TEST_F(AsisIgvTest, Box110TaxTotalTakesTheCoefficient) {
    rates.rates = {{QStringLiteral("200101"), QStringLiteral("0.18")},
                   {QStringLiteral("200308"), QStringLiteral("0.19")}};
    gsPeriodo = QStringLiteral("200401");
    // The coefficient enters when the total is written to box 111, not in the fields: the window
    // shows 1,900 and the box gets 1,900 * 0.85 = 1,615.
    gsCoefIgv = QStringLiteral("0.85");
    gaCasAsisIgv[410] = QStringLiteral("4,000");
    gaCasAsisIgv[411] = QStringLiteral("720");
    gaCasAsisIgv[412] = QStringLiteral("6,000");
    gaCasAsisIgv[413] = QStringLiteral("1,140");
    model.setText(110, QStringLiteral("10000"));
    AsisIgv w = open(110);
    EXPECT_FALSE(w.lblNumCas[9].visible);
    EXPECT_FALSE(w.lblNumCas[10].visible);
    EXPECT_EQ(w.TxtValorIgv[9].text, QStringLiteral("10,000"));
    // The sum of the stored taxes, 720 + 1,140.
    EXPECT_EQ(w.TxtValorIgv[10].text, QStringLiteral("1860"));  // no separators at opening
    typeInto(w, 3, QStringLiteral("6000"));
    typeInto(w, 1, QStringLiteral("4000"));
    // The base of 4,000 had given 720; putting 760 in its place shows that the total follows the
    // tax field itself: 760 + 1,140 = 1,900.
    w.setText(2, QStringLiteral("760"));
    EXPECT_EQ(w.TxtValorIgv[10].text, QStringLiteral("1,900"));
    ASSERT_TRUE(w.cmdAceptar_Click(0));
    EXPECT_EQ(model.text(110), QStringLiteral("10,000"));
    EXPECT_EQ(model.text(111), QStringLiteral("1,615"));
}

TEST_F(AsisIgvTest, EmptiedBasesWriteEmptyBoxes) {
    rates.rates = {{QStringLiteral("200101"), QStringLiteral("0.18")},
                   {QStringLiteral("200308"), QStringLiteral("0.19")}};
    // Index 202 belongs to box 102, so box 162 must not pick it up; its own third sub-box is 222.
    gaCasAsisIgv[202] = QStringLiteral("100");
    model.setText(162, QStringLiteral("(100)"));
    AsisIgv w = open(162);
    EXPECT_EQ(w.TxtValorIgv[3].text, QString());  // box 162 has sub-boxes 220..
    gaCasAsisIgv[222] = QStringLiteral("100");
    AsisIgv w2 = open(162);
    EXPECT_EQ(w2.TxtValorIgv[3].text, QStringLiteral("100"));
    typeInto(w2, 3, QString());
    // A blank base gives a blank tax and blank totals, not "0", and Aceptar passes those blanks on
    // to boxes 162 and 163.
    EXPECT_EQ(w2.TxtValorIgv[4].text, QString());
    EXPECT_EQ(w2.TxtValorIgv[9].text, QString());
    EXPECT_EQ(w2.TxtValorIgv[10].text, QString());
    ASSERT_TRUE(w2.cmdAceptar_Click(0));
    EXPECT_EQ(model.text(162), QString());
    EXPECT_EQ(model.text(163), QString());
}

TEST_F(AsisIgvTest, BlankBoxAtOpeningShowsBlankFieldsAndSalirWritesNothing) {
    rates.rates = {{QStringLiteral("200101"), QStringLiteral("0.18")},
                   {QStringLiteral("200308"), QStringLiteral("0.19")}};
    // The stored 500 stays hidden because box 102 itself is blank: the box decides whether the
    // array is shown.
    gaCasAsisIgv[200] = QStringLiteral("500");
    AsisIgv w = open(102);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(w.TxtValorIgv[i].text, QString()) << i;
    typeInto(w, 1, QStringLiteral("700"));
    // Index 1 is Salir and index 0 is Aceptar. Salir also returns true, but the 700 typed reaches
    // neither the array nor the box.
    EXPECT_TRUE(w.cmdAceptar_Click(1));
    EXPECT_EQ(gaCasAsisIgv[200], QStringLiteral("500"));
    EXPECT_EQ(model.text(102), QString());
}

TEST_F(AsisIgvTest, SentDeclarationOnlyLeaves) {
    rates.updaterBounds();
    // Must be set before the load, which disables the frame and Aceptar and greys the fields.
    gbHistorico = true;
    model.setText(126, QStringLiteral("1"));
    AsisIgv w = open(126);
    EXPECT_FALSE(w.frame1Enabled);
    EXPECT_FALSE(w.aceptarEnabled);
    // A direct call is refused as well, so the rule does not hang on the disabled button.
    EXPECT_FALSE(w.cmdAceptar_Click(0));
    EXPECT_TRUE(w.cmdAceptar_Click(1));
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(w.TxtValorIgv[i].background, declaration::Background::ButtonFace);
}

// ---- Box 127 --------------------------------------------------------------------------

TEST_F(AssistantTest, Box127SumsItsTwoExports) {
    gaCasAsi127[183] = QStringLiteral("1000");
    gaCasAsi127[186] = QStringLiteral("250");
    Asi127 w(model);
    w.Form_Load();  // box 127 blank: the array is shown all the same
    EXPECT_EQ(w.txtvalor[183].text, QStringLiteral("1,000"));
    EXPECT_EQ(w.txtvalor[127].text, QStringLiteral("1,250"));
    w.cmdAceptar_Click(0);
    EXPECT_EQ(model.text(127), QStringLiteral("1,250"));

    // The new object finds 1,000 and 250 in the array that the first Aceptar left, so there is
    // something to empty.
    Asi127 again(model);
    again.Form_Load();
    again.setText(183, QString());
    again.setText(186, QString());
    // With both parts blank the sum is blank, not "0", and Aceptar writes blanks over the stored
    // amounts.
    EXPECT_EQ(again.txtvalor[127].text, QString());
    again.cmdAceptar_Click(0);
    EXPECT_EQ(model.text(127), QString());
    EXPECT_EQ(gaCasAsi127[183], QString());
    EXPECT_EQ(gaCasAsi127[186], QString());
}

TEST_F(AssistantTest, Box127FieldEntryRules) {
    Asi127 w(model);
    w.Form_Load();
    w.setText(183, QStringLiteral("12345"));
    w.txtvalor_LostFocus(183);
    EXPECT_EQ(w.txtvalor[183].text, QStringLiteral("12,345"));
    // Entry takes the separators out so that plain digits are edited; leaving puts them back.
    w.txtvalor_GotFocus(183);
    EXPECT_EQ(w.txtvalor[183].text, QStringLiteral("12345"));
    EXPECT_EQ(w.txtvalor[183].maxLength, 12);
    int key = '.';
    w.txtvalor_KeyPress(183, key);
    EXPECT_EQ(key, 0);
    key = '7';
    w.txtvalor_KeyPress(127, key);  // locked: nothing
    EXPECT_EQ(key, '7');
}

// ---- Box 301 --------------------------------------------------------------------------

TEST_F(AssistantTest, Box301SplitsTheNetIncome) {
    Asi301 w(model);
    w.Form_Load();
    EXPECT_EQ(w.caption, QStringLiteral("Asistente Casilla 301 - Socio Agrario"));
    w.setText(601, QStringLiteral("100000"));
    w.setText(603, QStringLiteral("50000"));
    // The tax is 1.5 % of its base: 100,000 gives 1,500 and 50,000 gives 750. Fields 605 and 606
    // add up the bases and the taxes.
    EXPECT_EQ(w.txtvalor[602].text, QStringLiteral("1,500"));
    EXPECT_EQ(w.txtvalor[604].text, QStringLiteral("750"));
    EXPECT_EQ(w.txtvalor[605].text, QStringLiteral("150,000"));
    EXPECT_EQ(w.txtvalor[606].text, QStringLiteral("2,250"));
    w.cmdAceptar_Click(0);
    EXPECT_EQ(model.text(301), QStringLiteral("150,000"));
    // The tax total goes to two boxes, 312 and 302; the base total goes to 301.
    EXPECT_EQ(model.text(312), QStringLiteral("2,250"));
    EXPECT_EQ(model.text(302), QStringLiteral("2,250"));
    EXPECT_EQ(gaCasAsi301[605], QStringLiteral("150,000"));
}

TEST_F(AssistantTest, Box301RoundingAndPartialRows) {
    struct Case {
        const char* base;
        // 1.5 rounds up to 2 and 0.45 down to 0. A base too small to be taxed shows "0", whereas a
        // blank base, as in the second half, leaves its tax blank.
        const char* tax;
    } cases[] = {{"100", "2"}, {"30", "0"}};
    for (const auto& c : cases) {
        Asi301 w(model);
        w.Form_Load();
        w.setText(601, QString::fromLatin1(c.base));
        EXPECT_EQ(w.txtvalor[602].text, QString::fromLatin1(c.tax)) << c.base;
    }
    Asi301 only603(model);
    only603.Form_Load();
    only603.setText(603, QStringLiteral("1000"));
    EXPECT_EQ(only603.txtvalor[602].text, QString());
    EXPECT_EQ(only603.txtvalor[605].text, QStringLiteral("1,000"));
    EXPECT_EQ(only603.txtvalor[606].text, QStringLiteral("15"));
}

TEST_F(AssistantTest, Box301ShowsStoredTaxUntilItsBaseChanges) {
    gaCasAsi301[601] = QStringLiteral("1,000");
    // 1.5 % of 1,000 would be 15, so 99 shows that loading keeps the stored tax. Changing the base
    // to 2,000 computes it afresh as 30.
    gaCasAsi301[602] = QStringLiteral("99");
    Asi301 w(model);
    w.Form_Load();
    EXPECT_EQ(w.txtvalor[602].text, QStringLiteral("99"));
    w.setText(601, QStringLiteral("2000"));
    EXPECT_EQ(w.txtvalor[602].text, QStringLiteral("30"));

    // Gives box 301 a text, so that the blank found after Aceptar must have been written by it.
    model.setText(301, QStringLiteral("5"));
    w.setText(601, QString());
    EXPECT_EQ(w.txtvalor[605].text, QString());
    w.cmdAceptar_Click(0);
    EXPECT_EQ(model.text(301), QString());
    EXPECT_EQ(model.text(312), QString());
    EXPECT_EQ(model.text(302), QString());
}

}  // namespace
