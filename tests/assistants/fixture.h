// A declaration model without a window or a database, the assistants'
// parameter rows as the updater writes them (or as a test sets them), and
// scripted message boxes.
#pragma once

#include <gtest/gtest.h>

#include "assistants/asis_igv.h"
#include "core/globals.h"
#include "declaration/boxes/declaration_model.h"
#include "tests/support/scripted_messages.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace assistants::testing {

// PARAM 881 rows of the seven boxes.
class Params881 : public declaration::NoLookups {
public:
    QList<declaration::AssistantRow> assistantRows() override {
        QList<declaration::AssistantRow> rows;
        const int boxes[][3] = {{102, 103, 200}, {126, 128, 210}, {162, 163, 220}, {107, 108, 400},
                                {110, 111, 410}, {114, 115, 420}, {116, 117, 430}};
        for (const auto& b : boxes) {
            declaration::AssistantRow row{b[0], b[0], b[1], {}};
            for (int i = 0; i < 8; ++i) row.subBoxes << b[2] + i;
            rows << row;
        }
        return rows;
    }
};

// Rate rows (start period, rate) and bound rows (lower, upper factor).
class FakeRates : public AssistantLookups {
public:
    QList<QPair<QString, QString>> rates;   // of 010101, by start period
    QList<QPair<QString, QString>> bounds;  // (start period, lower|upper)
    QList<QPair<QString, QString>> rateRows(const QString&, const QString& upTo) override {
        QList<QPair<QString, QString>> out;
        for (const auto& r : rates)
            if (r.first <= upTo) out << r;
        return out;
    }
    QList<QPair<QString, QString>> boundRows(const QString& periodo) override {
        QList<QPair<QString, QString>> out;
        for (const auto& b : bounds) {
            if (b.first > periodo) continue;
            const QStringList f = b.second.split(u'|');
            QString fun(40, u' ');
            fun.replace(5, 10, f[0].leftJustified(10));
            fun.replace(21, 10, f[1].leftJustified(10));
            fun[39] = u'1';
            out << qMakePair(b.first + QStringLiteral("  2"), fun);
        }
        return out;
    }
    // The updater's two bound rows.
    void updaterBounds() {
        bounds = {{QStringLiteral("199203"), QStringLiteral("0.18|0.18054")},
                  {QStringLiteral("200308"), QStringLiteral("0.19|0.19000")}};
    }
};

class AssistantTest : public ::testing::Test {
protected:
    void SetUp() override {
        gsPeriodo = QStringLiteral("200401");
        gbHistorico = false;
        gsCoefIgv.clear();
        gaCasAsisIgv.fill(QString());
        gaCasAsi127.fill(QString());
        gaCasAsi301.fill(QString());
    }
    testsupport::ScriptedMessages messages;
    declaration::DeclarationModel model;
    Params881 params;
    FakeRates rates;
};

}  // namespace assistants::testing
