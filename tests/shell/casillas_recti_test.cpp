#include "shell/casillas_recti.h"

#include <gtest/gtest.h>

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
        {146, 142, 160, 148, 142}, {61, 61, 62, 62, 65},      {48, 48, 49, 49, 1},
        {42, 42, 43, 43, 42},      {112, 112, 113, 113, 114},
    };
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
            const bool special = kind == shell::kRetenciones && group == 5;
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
    EXPECT_FALSE(casillasRecti(shell::kIgv, 2).contains(QStringLiteral("152")));
    EXPECT_FALSE(casillasRecti(shell::kIgv, 5).contains(QStringLiteral("175")));
    EXPECT_TRUE(casillasRecti(shell::kIgv, 3).contains(QStringLiteral("227")));
    EXPECT_FALSE(casillasRecti(shell::kIgv, 4).contains(QStringLiteral("227")));
    EXPECT_TRUE(casillasRecti(shell::kIgv, 4).contains(QStringLiteral("172")));
    EXPECT_TRUE(casillasRecti(shell::kRenta, 5).contains(QStringLiteral("879")));
    EXPECT_TRUE(casillasRecti(shell::kIvap, 5).contains(QStringLiteral("109")));
    EXPECT_EQ(casillasRecti(shell::kRetenciones, 5), QStringList{QStringLiteral("790")});
}

class WorkTable : public ::testing::Test {
protected:
    void SetUp() override {
        db = platform::Database::create(dir.path() + QStringLiteral("/t.mdb"));
        goBaseDatos = db.get();
    }
    void TearDown() override { goBaseDatos = nullptr; }
    int indexCount() {
        return db
            ->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' "
                                    "AND lower(name)='idx_tmp0985casillasrecti'"))
            .toInt();
    }
    QTemporaryDir dir;
    std::unique_ptr<platform::Database> db;
    testsupport::ScriptedMessages boxes;
};

TEST_F(WorkTable, MadeAtFirstStartOnly) {
    CargarCasillasRecti();
    EXPECT_TRUE(db->tableExists(QStringLiteral("tmp0985CasillasRecti")));
    EXPECT_EQ(indexCount(), 1);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(gaCasRecti[shell::kIgv][3], casillasRecti(shell::kIgv, 3));
    EXPECT_EQ(gaCasRecti[shell::kRenta][5].size(), 65);

    db->exec(QStringLiteral("INSERT INTO tmp0985CasillasRecti (casilla) VALUES ('100')"));
    CargarCasillasRecti();  // the next start runs no statement
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM tmp0985CasillasRecti")).toInt(), 1);
}

TEST_F(WorkTable, ExistingTableUnderOtherCaseKeepsItsState) {
    db->exec(QStringLiteral("CREATE TABLE TMP0985CASILLASRECTI (casilla TEXT)"));
    CargarCasillasRecti();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(indexCount(), 0) << "a work table without its index stays without it";
}

}  // namespace
