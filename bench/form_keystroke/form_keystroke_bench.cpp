// One digit typed into a box of a declaration of 05/2024 in the form's
// window (offscreen unless QT_QPA_PLATFORM says otherwise), from the key
// press to the window repainted with what the cascade wrote; against the
// same text passed to the model alone (the cascade without a window). The
// goal: a keystroke within a few milliseconds. Each box is typed into from
// empty up to seven digits, then emptied outside the timing.
//
// Also the period of a new declaration corrected in the window after many
// clicks on its answers, against the same correction after none: the
// ratio's goal is 1.5 at most after 2,000 clicks that repeat a pattern and
// after 200 ordinary clicks, 5 after 2,000 ordinary clicks.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "core/globals.h"
#include "core/modgen00.h"
#include "core/status_panels.h"
#include "declaration/form_windows.h"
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

    // `mmyyyy` typed into the period; the general regime clicked when told.
    explicit Form(const QString& mmyyyy = QStringLiteral("052024"), bool general = true) {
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
        QTest::keyClicks(period, mmyyyy);
        if (gsPeriodo != mmyyyy.right(4) + mmyyyy.left(2)) std::abort();
        if (!general) return;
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

// Answers clicked one at a time in the window, as a user gives them: the
// customers' withholdings and the suppliers' perceptions, No or Si, in a
// seeded order that seldom repeats itself (repeats are held folded), each
// never the click just given; the last two leave both answered No.
void clickAnswers(Form& f, int clicks) {
    declaration::Answers& a = f.form->model().answers;
    declaration::OptionGroup* groups[] = {&a.optClientes, &a.optProveedor};
    std::mt19937 random(7);
    int last = -1;
    for (int i = 0; i < clicks; ++i) {
        // The last two: the customers' No, then the suppliers' No.
        int pick = 2 * (i - clicks + 2);
        while (i < clicks - 2 && (pick < 0 || pick == last))
            pick = std::uniform_int_distribution<int>(0, 3)(random);
        declaration::OptionGroup& g = *groups[pick / 2];
        const int index = pick % 2 ? declaration::Si : declaration::No;
        f.form->options(g)[index - g.first()]->click();
        last = pick;
    }
}

// Args: the box, its tab and sub-tab, and the answers clicked before (the
// guard of each key keeps what it may have to put back: a key costs what
// it costs after no click).
void BM_DigitTypedInTheForm(benchmark::State& st) {
    Form f;
    const int box = int(st.range(0));
    clickAnswers(f, int(st.range(3)));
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
    ->Args({100, 1, 1, 0})     // sales: the longest cascade of the IGV tab
    ->Args({301, 2, -1, 0})    // net income: the payment on account
    ->Args({100, 1, 1, 2000})  // the same after 2,000 answer clicks
    ->Args({301, 2, -1, 2000})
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

// The period corrected as a user corrects it: the field selected, the new
// period typed over it; the time of its last digit, the one that completes
// the period, until the window is repainted with the period's window and
// the answers given back.
double correctPeriod(Frm619& form, const QString& mmyyyy) {
    QApplication::setActiveWindow(&form);
    QLineEdit* period = form.mkePeriodo();
    period->setFocus();
    period->selectAll();
    QTest::keyClicks(period, mmyyyy.left(5));
    const double t = seconds([&] {
        QTest::keyClick(period, mmyyyy.at(5).toLatin1());
        QApplication::processEvents();
    });
    if (gsPeriodo != mmyyyy.right(4) + mmyyyy.left(2)) std::abort();
    return t;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Clicks a user gives on the identification tab, one at a time: every
// option, tick box and the location button the tab offers as it stands.
std::vector<QAbstractButton*> offeredClicks(Frm619& form) {
    std::vector<QAbstractButton*> out;
    for (QAbstractButton* b : form.tabs1()->widget(0)->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled()) out.push_back(b);
    return out;
}

// Args: the kind of clicks, their number (and for the walk its seed),
// given in the window of 03/2020 before its period is corrected (to
// 05/2024 and back, in turn). Kinds that repeat a pattern: 0 the regime,
// Especial and General in turn; 1 the clients' withholdings, No and Si in
// turn; 2 the IGV concept of a rectifying declaration ("Si" clicked to the
// rectification first), ticked and unticked in turn. Kind 3: a seeded walk
// over everything the identification tab offers, each click one of those
// it offers then (the location window accepting a location of the
// Amazonía, of the frontier or of neither, in turn), never the click just
// given. Each iteration corrects that declaration once and the same
// declaration without the clicks once: the counters give the median of
// each and their ratio.
void BM_PeriodCorrectionAfterClicks(benchmark::State& st) {
    using declaration::Answers;
    using declaration::OptionGroup;
    const int kind = int(st.range(0));
    const int clicks = int(st.range(1));
    const char* const places[] = {"160101", "230101", "150101"};
    int place = 0;
    Form none(QStringLiteral("032020"), false);
    Form clicked(QStringLiteral("032020"), false);
    // The location window stands in (after the forms install theirs).
    declaration::registerFormWindow(
        declaration::modalWindowName(declaration::ModalWindow::FrmUBIGEO),
        [&](const declaration::WindowFields&) {
            gsUbigeo = QLatin1String(places[place++ % 3]);
            gsDesUbigeo = DescUbigeo(gsUbigeo);
            return u' ' + QString::number(gyZona);
        });
    Frm619& form = *clicked.form;
    Answers& a = form.model().answers;
    auto option = [](Frm619& f, OptionGroup& g, int index) {
        return f.options(g)[index - g.first()];
    };
    if (kind == 2) {
        for (Frm619* f : {none.form.get(), &form})
            option(*f, f->model().answers.OptRectifica, declaration::Si)->click();
    }
    auto* igv = qobject_cast<QAbstractButton*>(form.control(QStringLiteral("chkConcepto(0)")));
    std::mt19937 random(kind == 3 ? unsigned(st.range(2)) : 0u);
    QAbstractButton* last = nullptr;
    for (int i = 0; i < clicks; ++i) {
        QAbstractButton* b = nullptr;
        if (kind == 0)
            b = option(form, a.optRenta,
                       i % 2 ? declaration::renta::General : declaration::renta::Especial);
        if (kind == 1) b = option(form, a.optClientes, i % 2 ? declaration::Si : declaration::No);
        if (kind == 2) b = igv;
        if (kind == 3) {
            std::vector<QAbstractButton*> offered = offeredClicks(form);
            std::erase(offered, last);
            if (offered.empty()) break;
            b = offered[std::uniform_int_distribution<size_t>(0, offered.size() - 1)(random)];
            last = b;
        }
        if (!b || !b->isEnabled()) {
            st.SkipWithError("an answer the window does not take");
            return;
        }
        b->click();
    }
    std::vector<double> after0, afterClicks;
    int turn = 0;
    for (auto _ : st) {
        const QString mmyyyy = turn++ % 2 ? QStringLiteral("032020") : QStringLiteral("052024");
        after0.push_back(correctPeriod(*none.form, mmyyyy));
        const double t = correctPeriod(form, mmyyyy);
        afterClicks.push_back(t);
        st.SetIterationTime(t);
    }
    st.counters["after_0_ms"] = median(after0) * 1000;
    st.counters["after_clicks_ms"] = median(afterClicks) * 1000;
    st.counters["ratio"] = median(after0) > 0 ? median(afterClicks) / median(after0) : 0;
    declaration::unregisterFormWindow(
        declaration::modalWindowName(declaration::ModalWindow::FrmUBIGEO));
}
BENCHMARK(BM_PeriodCorrectionAfterClicks)
    ->Args({0, 2000, 0})
    ->Args({1, 2000, 0})
    ->Args({2, 2000, 0})
    ->Args({3, 200, 1})
    ->Args({3, 200, 2})
    ->Args({3, 200, 3})
    ->Args({3, 2000, 1})
    ->Args({3, 2000, 2})
    ->Args({3, 2000, 3})
    ->Iterations(20)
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
