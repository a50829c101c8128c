// One digit typed into a box of a declaration of 05/2024 in the form's
// window (offscreen unless QT_QPA_PLATFORM says otherwise), from the key
// press to the window repainted with what the cascade wrote; against the
// same text passed to the model alone (the cascade without a window). The
// goal: a keystroke within a few milliseconds. Each box is typed into from
// empty up to seven digits, then emptied outside the timing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

#include "core/globals.h"
#include "core/status_panels.h"
#include "declaration/ui/frm619.h"
#include "host/host_rows.h"
#include "host/schema.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/messagebox.h"
#include "shell/form_subsystems.h"
#include "updater/updater.h"

namespace {

using declaration::Frm619;

class Quiet : public platform::MessageBoxes {
public:
    int show(const QString&, int style, const QString&) override {
        return platform::msgDefaultResult(style);
    }
};

// A host installation with the updater's parameter rows, and the form on a
// new declaration of the demo taxpayer for 05/2024 under the general
// regime, with sales, purchases and net income in their boxes.
struct Form {
    QTemporaryDir dir;
    std::unique_ptr<platform::Database> db;
    Quiet quiet;
    core::MemoryStatusPanels panels;
    std::unique_ptr<Frm619> form;

    Form() {
        platform::setMessages(&quiet);
        db = platform::Database::create(dir.filePath(QStringLiteral("host.db")));
        host::createHostTables(*db);
        goBaseDatos = db.get();
        gsFormulario = QStringLiteral("0985");
        gsSysUser = host::defaultSysUser();
        host::insertHostRows(*db);
        for (const platform::TableDef& t : updater::detailTables())
            if (!db->tableExists(t.name)) db->createTable(t);
        for (const auto& step : updater::paramSteps()) {
            if (step.isDelete()) continue;
            db->exec(QStringLiteral("INSERT OR REPLACE INTO PARAM (Numero, Argumento, Funcion, "
                                    "Correl_param) VALUES (?, ?, ?, ?)"),
                     {QString::fromUtf8(step.numero), QString::fromUtf8(step.argumento),
                      QString::fromUtf8(step.funcion), QString::fromUtf8(step.correlParam)},
                     platform::ExecMode::FailOnError);
        }
        core::installStatusPanels(&panels);
        platform::setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        gsVersion = QStringLiteral("5.7");
        giModo = 1;

        form = std::make_unique<Frm619>(nullptr, db.get(), shell::installFormSubsystems);
        if (!form->load()) std::abort();
        form->resize(1400, 1000);
        form->show();
        QApplication::setActiveWindow(form.get());
        QComboBox* ruc = form->cmbRuc();
        const int index = ruc->findText(QStringLiteral("20501234568"), Qt::MatchStartsWith);
        ruc->setCurrentIndex(index);
        emit ruc->activated(index);
        QLineEdit* period = form->mkePeriodo();
        period->setFocus();
        period->setCursorPosition(0);
        QTest::keyClicks(period, QStringLiteral("052024"));
        if (gsPeriodo != QLatin1String("202405")) std::abort();
        form->options(form->model().answers.optRenta)[declaration::renta::General]->click();
        for (int box : {100, 105, 106, 120, 301})
            form->model().setText(box, QString::number(box * 1000));
    }
    ~Form() {
        form->model().state.bModificado = false;
        form.reset();
        core::installStatusPanels(nullptr);
        goBaseDatos = nullptr;
        platform::setMessages(nullptr);
    }

    // The box on its page, with the focus.
    QLineEdit* enter(int box, int tab, int subTab) {
        form->tabs1()->setCurrentIndex(tab);
        if (subTab >= 0) form->tabs2()->setCurrentIndex(subTab);
        QApplication::processEvents();
        QLineEdit* e = form->box(box);
        QTest::mouseClick(e, Qt::LeftButton);
        if (!e->hasFocus()) std::abort();
        return e;
    }
};

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Args: the box, its tab and sub-tab.
void BM_DigitTypedInTheForm(benchmark::State& st) {
    Form f;
    const int box = int(st.range(0));
    QLineEdit* e = f.enter(box, int(st.range(1)), int(st.range(2)));
    int digit = 0;
    for (auto _ : st) {
        if (e->text().size() >= 7) {
            e->selectAll();
            QTest::keyClick(e, Qt::Key_Backspace);
        }
        const char key = char('1' + digit++ % 9);
        st.SetIterationTime(seconds([&] {
            QTest::keyClick(e, key);
            QApplication::processEvents();  // the repaint of what changed
        }));
    }
    if (f.form->model().text(box) != e->text()) st.SkipWithError("the box lost the typing");
    st.counters["widgets"] = double(f.form->findChildren<QWidget*>().size());
}
BENCHMARK(BM_DigitTypedInTheForm)
    ->Args({100, 1, 1})   // sales: the longest cascade of the IGV tab
    ->Args({301, 2, -1})  // net income: the payment on account
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The same texts passed to the model as the window passes them: the
// cascade alone.
void BM_DigitTypedInTheModel(benchmark::State& st) {
    Form f;
    const int box = int(st.range(0));
    f.enter(box, int(st.range(1)), int(st.range(2)));
    declaration::DeclarationModel& m = f.form->model();
    QString text;
    int digit = 0;
    for (auto _ : st) {
        if (text.size() >= 7) {
            text.clear();
            m.typeText(box, text);
        }
        text += QChar('1' + digit++ % 9);
        st.SetIterationTime(seconds([&] { m.typeText(box, text); }));
    }
}
BENCHMARK(BM_DigitTypedInTheModel)
    ->Args({100, 1, 1})
    ->Args({301, 2, -1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
