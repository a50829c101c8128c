/*
 * Checks the lists of boxes that casillasRecti returns for each pair of concept (0 to 4) and group
 * (1 to 5), and the start-up call CargarCasillasRecti. The lists are compared three ways: by size,
 * by single boxes that set one group apart from another, and box for box against sets typed here
 * as text. The start-up tests run on a new temporary database that the fixture publishes through
 * goBaseDatos, which has to be set before CargarCasillasRecti is called. They then look at the
 * work table, its index and the lists held in gaCasRecti.
 */
#include "shell/casillas_recti.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include "core/globals.h"
#include "platform/db.h"
#include "tests/support/scripted_messages.h"

namespace {

using shell::casillasRecti;

TEST(CasillasRecti, ListSizesByConceptAndGroup) {
    // Concepts 0 IGV, 1 Renta, 2 Retenciones de 4ta e IES, 3 IEV, 4 IVAP;
    // groups 1 to 5.
    const int sizes[5][5] = {
        {146, 142, 160, 148, 142}, {62, 62, 63, 63, 67},      {48, 48, 49, 49, 1},
        {42, 42, 43, 43, 42},      {112, 112, 113, 113, 114},
    };
    // Groups count from 1 but the table columns from 0, hence group - 1: concept 2 with group 5 is
    // compared with sizes[2][4], which is 1.
    for (int kind = 0; kind < 5; ++kind)
        for (int group = 1; group <= 5; ++group)
            EXPECT_EQ(casillasRecti(kind, group).size(), sizes[kind][group - 1])
                << "concept " << kind << " group " << group;
}

TEST(CasillasRecti, BoxesAsStoredAndGroupAdjustments) {
    for (int kind = 0; kind < 5; ++kind)
        for (int group = 1; group <= 5; ++group) {
            const QStringList list = casillasRecti(kind, group);
            for (const QString& box : list) EXPECT_EQ(box.size(), 3) << box.toStdString();
            // This one pair has a list of a single box, 790, so the boxes shared by the other 24
            // lists must not be expected in it. The last check of the test pins its whole content.
            const bool special = kind == shell::kRetenciones && group == 5;
            // Box 864 belongs to groups 3 and 4 alone. Comparing contains() with the condition
            // tests both directions: present in those groups, absent in 1, 2 and 5.
            EXPECT_EQ(list.contains(QStringLiteral("864")), !special && (group == 3 || group == 4))
                << "concept " << kind << " group " << group;
            if (!special) {
                EXPECT_TRUE(list.contains(QStringLiteral("002")));
                EXPECT_TRUE(list.contains(QStringLiteral("056")));
                EXPECT_TRUE(list.contains(QStringLiteral("601")));
            }
        }
    EXPECT_TRUE(casillasRecti(shell::kIgv, 1).contains(QStringLiteral("040")));
    EXPECT_TRUE(casillasRecti(shell::kIgv, 1).contains(QStringLiteral("152")));
    // Boxes 152 and 175 are among the four that IGV has in group 1 but loses in groups 2 and 5.
    EXPECT_FALSE(casillasRecti(shell::kIgv, 2).contains(QStringLiteral("152")));
    EXPECT_FALSE(casillasRecti(shell::kIgv, 5).contains(QStringLiteral("175")));
    EXPECT_TRUE(casillasRecti(shell::kIgv, 3).contains(QStringLiteral("227")));
    EXPECT_FALSE(casillasRecti(shell::kIgv, 4).contains(QStringLiteral("227")));
    EXPECT_TRUE(casillasRecti(shell::kIgv, 4).contains(QStringLiteral("172")));
    EXPECT_TRUE(casillasRecti(shell::kRenta, 5).contains(QStringLiteral("879")));
    // The income tax keeps its payments every debt counts: the excess
    // payments of box 336 everywhere, the special regime's 331 there.
    EXPECT_TRUE(casillasRecti(shell::kRenta, 1).contains(QStringLiteral("336")));
    EXPECT_TRUE(casillasRecti(shell::kRenta, 5).contains(QStringLiteral("331")));
    EXPECT_FALSE(casillasRecti(shell::kRenta, 1).contains(QStringLiteral("331")));
    EXPECT_TRUE(casillasRecti(shell::kIvap, 5).contains(QStringLiteral("109")));
    // Comparing whole lists also fixes the length, so an extra box would fail here.
    EXPECT_EQ(casillasRecti(shell::kRetenciones, 5), QStringList{QStringLiteral("790")});
}

// "002, 040, 100-103" -> the boxes as three-digit texts.
QSet<QString> boxes(const char* text) {
    QSet<QString> result;
    for (const QString& part : QString::fromLatin1(text).split(QLatin1Char(','))) {
        // A part without a dash splits into one piece, so first() and last() are the same and the
        // loop below runs once. "601-609" gives the ends 601 and 609 and so nine boxes.
        const QStringList ends = part.trimmed().split(QLatin1Char('-'));
        const int from = ends.first().toInt();
        const int to = ends.last().toInt();
        // Padding to three digits restores the zeros that toInt() drops: "002" becomes 2 and then
        // "002" again. A range written backwards adds nothing, and a box typed twice is kept once.
        for (int box = from; box <= to; ++box)
            result.insert(QStringLiteral("%1").arg(box, 3, 10, QLatin1Char('0')));
    }
    return result;
}

// Every list, box for box, written out independently of the program's
// own tables.
TEST(RectificationLists, EveryListHoldsExactlyItsBoxes) {
    // These 31 boxes are in every list but that of concept 2, group 5. With the 31 of renta they
    // make 62, the size expected for Renta in groups 1, 2.
    const QSet<QString> common = boxes(
        "002, 005, 007, 012, 015, 056, 601-609, 721, 722, 790, 847, 861, 862, 865-868, 871-873, "
        "875-877");
    const QSet<QString> igv = boxes(
        "040, 041, 100-103, 105-117, 119, 120, 122, 124-128, 131, 140, 145, 152, 153, 164, 165, "
        "168, 169, 171, 173-176, 178-181, 184, 185, 187-189, 195-197, 199-207, 210-217, 400-407, "
        "410-417, 420-427, 430-437, 509-511, 513, 517-519, 869, 870, 874, 880, 890, 898");
    const QSet<QString> renta = boxes(
        "301-307, 312, 315, 317-319, 324, 326-328, 336, 361-364, 380, 513, 837-839, 843, 869, "
        "870, 880, 890");
    const QSet<QString> iev = boxes("040, 041, 190-194, 381, 383-385");
    const QSet<QString> ivap = boxes(
        "102, 103, 107, 108, 110, 111, 113-117, 119, 120, 122, 126, 128, 169, 173, 178, 182, "
        "200-207, 210-217, 340-345, 347, 351-353, 400-407, 410-417, 420-427, 430-437, 509-511");
    const QSet<QString> retenciones =
        boxes("320-322, 371, 372, 374, 375, 379, 540-543, 545-547, 551, 899");
    // Kept apart because the concepts other than IGV differ in groups 3 and 4 by this box only, as
    // in 48 and 49 for concept 2.
    const QSet<QString> b864 = boxes("864");

    // [concept][group 1..5]
    const QSet<QString> expected[5][5] = {
        {common + igv, common + igv - boxes("152, 153, 174, 175"),
         common + igv + boxes("160-163, 172, 220-227, 864"), common + igv + boxes("172, 864"),
         common + igv - boxes("152, 153, 174, 175")},
        {common + renta, common + renta, common + renta + b864, common + renta + b864,
         common + renta + boxes("331, 512, 516, 878, 879")},
        {common + retenciones, common + retenciones, common + retenciones + b864,
         common + retenciones + b864, boxes("790")},
        {common + iev, common + iev, common + iev + b864, common + iev + b864, common + iev},
        {common + ivap, common + ivap, common + ivap + b864, common + ivap + b864,
         common + ivap + boxes("105, 109")},
    };
    // The sizes do not follow from the sets above, so a box mistyped there shows up as a
    // disagreement. IGV in group 3 is 146 plus 14 added boxes, 160.
    const int sizes[5][5] = {{146, 142, 160, 148, 142},
                             {62, 62, 63, 63, 67},
                             {48, 48, 49, 49, 1},
                             {42, 42, 43, 43, 42},
                             {112, 112, 113, 113, 114}};
    for (int kind = 0; kind < 5; ++kind)
        for (int group = 1; group <= 5; ++group) {
            SCOPED_TRACE(testing::Message() << "concept " << kind << " group " << group);
            const QStringList list = shell::casillasRecti(kind, group);
            // A set drops repeated boxes, so the size check that follows finds a duplicate which
            // the comparison of sets would miss.
            const QSet<QString> got(list.begin(), list.end());
            EXPECT_EQ(got.size(), list.size()) << "no box twice";
            EXPECT_EQ(got, expected[kind][group - 1]);
            EXPECT_EQ(list.size(), sizes[kind][group - 1]);
            EXPECT_LE(list.size(), 300);
        }
}

// Gives each test its own database file and lends it to the code under test through the raw
// pointer goBaseDatos, while db stays the owner. Inside these tests the name boxes means the
// message member, which hides the parsing function above.
class WorkTable : public ::testing::Test {
protected:
    void SetUp() override {
        db = platform::Database::create(dir.path() + QStringLiteral("/t.mdb"));
        goBaseDatos = db.get();
    }
    // Runs before the members are destroyed, so the global never points to a closed database.
    void TearDown() override { goBaseDatos = nullptr; }
    // SQLite keeps an index name in the case it was created with, so the name is lowered before
    // the comparison. The result is 0 or 1, as index names are unique whatever their case.
    int indexCount() {
        return db
            ->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' "
                                    "AND lower(name)='idx_tmp0985casillasrecti'"))
            .toInt();
    }
    // Declared before db and so destroyed after it: the database is closed before its directory is
    // removed.
    QTemporaryDir dir;
    std::unique_ptr<platform::Database> db;
    testsupport::ScriptedMessages boxes;
};

TEST_F(WorkTable, MadeAtFirstStartOnly) {
    CargarCasillasRecti();
    EXPECT_TRUE(db->tableExists(QStringLiteral("tmp0985CasillasRecti")));
    EXPECT_EQ(indexCount(), 1);
    EXPECT_EQ(boxes.count(), 0);
    // The second index of gaCasRecti is the group itself, counted from 1, unlike the size tables
    // of the tests above.
    EXPECT_EQ(gaCasRecti[shell::kIgv][3], casillasRecti(shell::kIgv, 3));
    EXPECT_EQ(gaCasRecti[shell::kRenta][5].size(), 67);

    // A marker row: if the second call dropped and made the table again, the count below would be
    // 0 instead of 1.
    db->exec(QStringLiteral("INSERT INTO tmp0985CasillasRecti (casilla) VALUES ('100')"));
    CargarCasillasRecti();  // the next start runs no statement
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM tmp0985CasillasRecti")).toInt(), 1);
}

// SQLite takes table names that differ only in case as the same table, so the start must recognise
// this one as already there. An index count of 0 shows that the index is made only along with the
// table.
TEST_F(WorkTable, ExistingTableUnderOtherCaseKeepsItsState) {
    db->exec(QStringLiteral("CREATE TABLE TMP0985CASILLASRECTI (casilla TEXT)"));
    CargarCasillasRecti();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(indexCount(), 0) << "a work table without its index stays without it";
}

}  // namespace
