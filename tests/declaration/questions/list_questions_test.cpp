/*
 * Checks the questions that stand for a list: "Si" puts the list's total in its box and enables
 * its tab, and "No" takes both away, after a confirmation when vouchers exist. The three lists
 * share the VoucherLists tests, where a ListCase picks the question through a member pointer and
 * the fake total and count through an index. Totals, counts and replies must be in place before
 * choose(), because the handler uses them during the choice. The remaining tests follow the
 * period's effect on other boxes, the debt layout and the tab brought to the front.
 */
#include "platform/db.h"
#include "tests/declaration/questions/questions_fixture.h"

namespace declaration::testing {
namespace {

class ListQuestionsTest : public QuestionsTest {};

// question is a pointer to member, so a row can name its option group before a model exists. list
// must agree with the order of the fixture's totals and vouchers and of the counts array further
// down: 0 withholdings, 1 perceptions, 2 settlements.
struct ListCase {
    const char* name;
    OptionGroup Answers::*question;
    int list;  // index of the fake counts and totals
    int box;
    int tab;
    const char* confirmation;
};

class VoucherLists : public ListQuestionsTest, public ::testing::WithParamInterface<ListCase> {
protected:
    // Applies the row's pointer to this test's own model and returns a reference, so that choose()
    // acts on the form and not on a copy.
    OptionGroup& q() { return model.answers.*(GetParam().question); }
};

TEST_P(VoucherLists, NoWithAnEmptyListAsksNothing) {
    at(QStringLiteral("200705"));
    totals[GetParam().list] = QStringLiteral("(1,235)");
    q().setAllEnabled(true);
    // "Si" goes first so that the "No" has a total and an open tab to take away. The total reaches
    // the box as it is, parentheses and comma included.
    q().choose(Si);
    EXPECT_EQ(t(GetParam().box), QStringLiteral("(1,235)"));
    EXPECT_TRUE(tabEnabled(GetParam().tab));
    q().choose(No);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_TRUE(q().is(No));
    EXPECT_TRUE(t(GetParam().box).isEmpty());
    EXPECT_EQ(box(GetParam().box).background, Background::ButtonFace);
    EXPECT_FALSE(tabEnabled(GetParam().tab));
}

TEST_P(VoucherLists, NoNotConfirmedKeepsSiAndItsTotal) {
    at(QStringLiteral("200705"));
    totals[GetParam().list] = QStringLiteral("(1,235)");
    // One voucher is enough to make the "No" ask.
    vouchers[GetParam().list] = 1;
    q().setAllEnabled(true);
    q().choose(Si);
    // The reply is given beforehand because the question comes up inside choose().
    messages.answer(platform::vbNo);
    q().choose(No);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt, QString::fromUtf8(GetParam().confirmation));
    // With vbDefaultButton2 on a Yes/No box the default is "No", so pressing Enter keeps the list.
    EXPECT_EQ(messages.last().style,
              platform::vbYesNo | platform::vbCritical | platform::vbDefaultButton2);
    EXPECT_EQ(messages.last().title, model.caption);
    // Refusing undoes the choice as a whole: the answer is "Si" again, with its total and its tab.
    EXPECT_TRUE(q().is(Si));
    EXPECT_EQ(t(GetParam().box), QStringLiteral("(1,235)"));
    EXPECT_TRUE(tabEnabled(GetParam().tab));

    // Confirmed, the total goes; the vouchers stay for the save to drop.
    messages.answer(platform::vbYes);
    q().choose(No);
    EXPECT_TRUE(q().is(No));
    EXPECT_TRUE(t(GetParam().box).isEmpty());
    EXPECT_EQ(vouchers[GetParam().list], 1);

    // Restored while loading, a "No" asks nothing.
    messages.clear();
    // The voucher count is still 1, so the silence that follows comes from loading and not from an
    // empty list.
    q().choose(Si);
    loading(true);
    q().choose(No);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_TRUE(q().is(No));
}

// A count that cannot be read is shown as a failed statement and keeps
// "Si" with its total, as a No to the confirmation would: the save must
// not drop a list the user was never asked about.
TEST_P(VoucherLists, UnreadableCountIsShownAndKeepsSiAndItsTotal) {
    // Indexed by ListCase::list, so the order must be that of the rows.
    std::function<int()> FormHooks::*const counts[] = {&FormHooks::CanComprobantes,
                                                       &FormHooks::CanComprobantesPER,
                                                       &FormHooks::CanComprobantesTercera};
    at(QStringLiteral("200705"));
    totals[GetParam().list] = QStringLiteral("(1,235)");
    q().setAllEnabled(true);
    q().choose(Si);
    // The hook is replaced after the "Si", so only the "No" meets the failure. The return type is
    // spelled out because a body that only throws would be deduced as void, which
    // std::function<int()> does not accept.
    model.hooks.*counts[GetParam().list] = []() -> int {
        throw platform::DbError(3008, QStringLiteral("TMPF985RETCAB"));
    };
    messages.clear();
    // The handler must deal with the error itself: it may not leave choose(), and its number and
    // text appear in the message instead.
    EXPECT_NO_THROW(q().choose(No));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt, QStringLiteral("Error Número : 3008\nTMPF985RETCAB"));
    EXPECT_EQ(messages.last().title, QStringLiteral("Error al Ejecutar Sentencia SQL"));
    EXPECT_TRUE(q().is(Si));
    EXPECT_EQ(t(GetParam().box), QStringLiteral("(1,235)"));
    EXPECT_TRUE(tabEnabled(GetParam().tab));

    // While loading nothing is counted, so nothing fails.
    loading(true);
    messages.clear();
    // The hook still throws here, so a count taken while loading would show up as a message.
    q().choose(No);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_TRUE(q().is(No));
}

// The last argument names each run after its row; such names may hold only letters, digits and
// underscores, and must differ.
INSTANTIATE_TEST_SUITE_P(
    Lists, VoucherLists,
    ::testing::Values(ListCase{"withholdings", &Answers::optClientes, 0, 179, 6,
                               "Ya ha registrado comprobantes de retención recibidos, si continua "
                               "se borrarán. ¿Esta seguro?"},
                      ListCase{"perceptions", &Answers::optProveedor, 1, 171, 5,
                               "Ya ha registrado comprobantes de percepción recibidos, si continua "
                               "se borrarán. ¿Esta seguro?"},
                      ListCase{"settlements", &Answers::optTercera, 2, 326, 4,
                               "Ya ha registrado liquidaciones de compras, si continua se "
                               "borrarán. ¿Esta seguro?"}),
    [](const auto& info) { return std::string(info.param.name); });

// June and July 2002 lie on either side of the change of layout. calls gathers the four choices in
// order: DeterAntigua appears once and DeterNuevaSinRet once, each followed by the same two calls.
TEST_F(ListQuestionsTest, WithholdingsChooseTheDebtLayoutByPeriod) {
    at(QStringLiteral("200206"));
    model.Descasilla(176);
    model.answers.optClientes.choose(No);
    model.answers.optClientes.choose(Si);
    EXPECT_TRUE(isClosed(176));
    at(QStringLiteral("200207"));
    model.answers.optClientes.choose(No);
    model.answers.optClientes.choose(Si);
    EXPECT_TRUE(isOpen(176));
    EXPECT_EQ(calls, (QStringList{"DeterAntigua", "Recalcula179171(0)", "DeterNueva",
                                  "DeterNuevaSinRet", "Recalcula179171(0)", "DeterNueva"}));
}

struct EarlierBoxCase {
    OptionGroup Answers::*question;
    const char* periodo;
    int box;
    bool open;
};

class EarlierPeriodsBox : public ListQuestionsTest,
                          public ::testing::WithParamInterface<EarlierBoxCase> {};

TEST_P(EarlierPeriodsBox, FollowsThePeriodWhateverTheAnswer) {
    const EarlierBoxCase& p = GetParam();
    at(QLatin1String(p.periodo));
    OptionGroup& q = model.answers.*(p.question);
    q.setAllEnabled(true);
    // Both answers are tried in turn, and the box must be in the same state after each.
    for (int answer : {Si, No}) {
        q.choose(answer);
        EXPECT_EQ(isOpen(p.box), p.open);
        // Asked as well as isOpen, so that a box counting as neither open nor closed fails.
        EXPECT_EQ(isClosed(p.box), !p.open);
    }
}

// Each pair of rows stands on either side of a limit: box 168 opens from November 2002, box 327
// from March 2006.
INSTANTIATE_TEST_SUITE_P(
    Cases, EarlierPeriodsBox,
    ::testing::Values(EarlierBoxCase{&Answers::optProveedor, "200210", 168, false},
                      EarlierBoxCase{&Answers::optProveedor, "200211", 168, true},
                      EarlierBoxCase{&Answers::optTercera, "200602", 327, false},
                      EarlierBoxCase{&Answers::optTercera, "200603", 327, true}));

TEST_F(ListQuestionsTest, EveryNoBringsTheAgreementOrTheSalesTabToTheFront) {
    at(QStringLiteral("200705"));
    model.answers.optTercera.setAllEnabled(true);
    model.answers.optClientes.choose(No);
    // The "No" before this line brings tab 1 forward; the two after it, with bConvenio set, bring
    // tab 0.
    model.state.bConvenio = true;
    model.answers.optProveedor.choose(No);
    model.answers.optTercera.choose(No);
    EXPECT_EQ(port.calls, (QStringList{"tab SSTab2 1", "tab SSTab2 0", "tab SSTab2 0"}));
    // Emptied so that the last check sees the "Si" alone, which must not move the tabs.
    port.calls.clear();
    model.answers.optClientes.choose(Si);
    EXPECT_TRUE(port.calls.isEmpty());
}

}  // namespace
}  // namespace declaration::testing
