// A rectifying declaration keeps only the boxes of the concepts it
// rectifies.
#include "tests/declaration/load_save/store_fixture.h"

namespace declaration::testing {
namespace {

// Fills DET with a fixed set of boxes, runs DepurarCasillasRecti() and compares the boxes left
// with those expected for the period, regime and ticked concepts. The first two tests call the cut
// directly through cut(), which sets up the declaration anew each time; the last reaches it
// through a full save, to check its place among the save's steps. The boxes 391, 721 and 861
// survive in each expected list, whichever concept is ticked.
class Cut : public StoreTest {
protected:
    // Boxes stored before the cut, written straight into DET.
    const QStringList stored = {QStringLiteral("100"), QStringLiteral("371"), QStringLiteral("301"),
                                QStringLiteral("861"), QStringLiteral("721"), QStringLiteral("391"),
                                QStringLiteral("390"), QStringLiteral("864"), QStringLiteral("183"),
                                QStringLiteral("186")};

    // Cuts a declaration of a period with the given regime, law answer
    // (-1 none) and ticked concepts; returns the boxes left.
    QStringList cut(const QString& periodo, int regimen, int ley,
                    std::initializer_list<int> kinds) {
        open(periodo, true);
        // Several calls use the same period, so the rows left by the previous cut have to go
        // before the full set is written again.
        db->exec(QStringLiteral("DELETE FROM DET WHERE periodo=? AND doc_id_d=?"), {periodo, kRuc});
        for (const QString& b : stored) putBox(periodo, b, QStringLiteral("1"));
        auto& a = model->answers;
        a.OptRectifica.setValue(Si, true);
        if (regimen >= 0) a.optRenta.setValue(regimen, true);
        if (ley >= 0) a.optDl885.setValue(ley, true);
        // Only ticks are set here, none cleared: the expected lists rely on open() leaving no tick
        // from an earlier call.
        for (int k : kinds) a.chkConcepto.setTicked(k, true);
        store->DepurarCasillasRecti();
        QStringList left;
        // Sorted by box, so the expected lists must be written in ascending order.
        auto rs = platform::Recordset::openSnapshot(
            *db,
            QStringLiteral(
                "SELECT casilla FROM DET WHERE periodo=? AND doc_id_d=? ORDER BY casilla"),
            {periodo, kRuc});
        for (; !rs.eof(); rs.moveNext()) left << rs.text(QStringLiteral("casilla"));
        return left;
    }
};

TEST_F(Cut, KeepsTheBoxesOfTheRectifiedConcepts) {
    // In this period concept 1 keeps 301, concept 0 keeps 100, 183 and 186, and concept 2 keeps
    // 371. Ticking 1 and 2 together keeps the boxes of both.
    const QString p = QStringLiteral("201802");
    EXPECT_EQ(cut(p, renta::General, No, {1}), (QStringList{"301", "391", "721", "861"}));
    // IGV: 183 and 186 from 201711 only.
    EXPECT_EQ(cut(p, renta::General, No, {0}),
              (QStringList{"100", "183", "186", "391", "721", "861"}));
    EXPECT_EQ(cut(QStringLiteral("201710"), renta::General, No, {0}),
              (QStringList{"100", "391", "721", "861"}));
    EXPECT_EQ(cut(p, renta::General, No, {1, 2}), (QStringList{"301", "371", "391", "721", "861"}));
    // 390 under MYPE only, 864 under Amazonía and Frontera only.
    EXPECT_EQ(cut(p, renta::Mype, No, {1}), (QStringList{"301", "390", "391", "721", "861"}));
    EXPECT_EQ(cut(p, renta::Amazonia, -1, {1}), (QStringList{"301", "391", "721", "861", "864"}));
    EXPECT_EQ(cut(p, renta::Frontera, -1, {1}), (QStringList{"301", "391", "721", "861", "864"}));
    // MYPE in 2021 has no law question: its answer counts as "No".
    EXPECT_EQ(cut(QStringLiteral("202101"), renta::Mype, -1, {1}),
              (QStringList{"301", "390", "391", "721", "861"}));
}

TEST_F(Cut, OtherDeclarationsAreUntouched) {
    // These differ from the cut declaration only in the period, the row inserted below only in the
    // taxpayer's number, so each part of the cut's filter is tested by itself.
    for (const char* other : {"201801", "201803"})
        putBox(QLatin1String(other), QStringLiteral("100"), QStringLiteral("1"));
    db->exec(
        QStringLiteral("INSERT INTO DET (tip_doc_d, doc_id_d, periodo, formulario, casilla, "
                       "i_valor) VALUES (6, '20999999999', '201802', '0985', '100', '1')"));
    cut(QStringLiteral("201802"), renta::General, No, {1});
    // Concept 1 does not keep box 100, so the cut declaration loses its own and the three others
    // remain. A count of 4 would mean no cut, fewer than 3 a cut that reached too far.
    EXPECT_EQ(rows(QStringLiteral("DET WHERE casilla='100'")), 3);
}

TEST_F(Cut, SaveOfARectifyingDeclarationCutsAfterValidating) {
    general();
    model->answers.OptRectifica.setValue(Si, true);
    model->answers.chkConcepto.setTicked(1, true);
    model->setText(100, QStringLiteral("5,000"));
    model->setText(301, QStringLiteral("7,000"));
    // Starts at 0, so a save that never calls the validation hook fails the check for 1.
    int boxesSeen = 0;
    // Runs in the middle of the save and counts box 100 while it should still be there: validation
    // has to see the full declaration, before the cut. Returning false lets the save go on.
    model->hooks.ValidaTodo = [this, &boxesSeen](const QString&) {
        boxesSeen = rows(QStringLiteral("DET WHERE casilla='100'"));
        return false;
    };
    ASSERT_TRUE(save());
    EXPECT_EQ(boxesSeen, 1);
    // Box 100 was written and then cut, as only concept 1 is ticked; "-" is what det() gives for
    // it afterwards.
    EXPECT_EQ(det(QStringLiteral("100")), QStringLiteral("-"));
    EXPECT_EQ(det(QStringLiteral("301")), QStringLiteral("7000"));
    // One digit per concept, counted from 0: the 1 in the second place is the ticked concept 1.
    EXPECT_EQ(det(QStringLiteral("871")), QStringLiteral("01000"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT estado FROM CAB")).toInt(), 9);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT rectifica FROM CAB")).toString(),
              QStringLiteral("1"));
    EXPECT_EQ(messages.last().prompt, DescripcionError(152));
}

}  // namespace
}  // namespace declaration::testing
