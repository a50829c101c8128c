// A full recomputation of the declaration: every input box of a full
// declaration changed once, each change running its cascade to the end,
// with message boxes answered by script and no database. Also the guard
// around each user action on the form, against the answers given before.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <random>

#include "core/globals.h"
#include "declaration/boxes/declaration_model.h"
#include "declaration/form/form_logic.h"
#include "platform/messagebox.h"

namespace {

using declaration::DeclarationModel;

class AnswerDefault : public platform::MessageBoxes {
public:
    int shown = 0;
    int show(const QString&, int style, const QString&) override {
        ++shown;
        return platform::msgDefaultResult(style);
    }
};

// The boxes a user (or an assistant, list or voucher dialog) fills.
const int kInputBoxes[] = {100, 102, 103, 105, 106, 107, 109, 110, 112, 113, 114, 116, 119, 120,
                           122, 124, 125, 126, 127, 128, 145, 152, 160, 162, 163, 168, 169, 171,
                           172, 174, 176, 179, 180, 182, 185, 187, 189, 190, 192, 195, 197, 199,
                           301, 303, 305, 306, 307, 308, 309, 310, 311, 315, 317, 318, 319, 321,
                           322, 326, 327, 328, 336, 340, 342, 343, 345, 347, 351, 372, 374, 379,
                           380, 381, 383, 385, 516, 540, 541, 543, 545, 551};

void setUpDeclaration(DeclarationModel& model) {
    gsPeriodo = QStringLiteral("201802");
    giModo = 1;
    gsTasaIgv = gsTasaVenta = gsTasaCompra = gsTasaMayor = QStringLiteral("0.18");
    gsTasaIev = QStringLiteral("0.04");       // rice producers' IGV (010103)
    gsTasaIgvArroz = QStringLiteral("0.08");  // IEV (010105)
    gsTasaIvap = QStringLiteral("0.04");
    gsTasaRer = QStringLiteral("0.015");
    gsTasaMype = QStringLiteral("0.01");
    gsUit = QStringLiteral("4150");
    gsCoefIgv = QStringLiteral("0.8");
    for (int e = 410; e <= 437; ++e) gaCasAsisIgv[e] = QStringLiteral("100");
    model.state.bFormCargado = true;
    model.answers.optRenta.choose(declaration::renta::General);
    model.answers.optGra.choose(declaration::Si);
    model.answers.optDl885.choose(declaration::No);
}

void fill(DeclarationModel& model, int round) {
    int i = 0;
    for (int n : kInputBoxes) {
        QString value;
        if (n == 315)
            value = QStringLiteral("1.50");
        else if (n == 380)
            value = QStringLiteral("0.0150");
        else if (n == 516)
            value = QStringLiteral("12.5");
        else
            value = QString::number(1000 + 37 * i + round % 2);
        model.setText(n, value);
        ++i;
    }
}

void BM_FullRecomputation(benchmark::State& st) {
    AnswerDefault boxes;
    platform::setMessages(&boxes);
    DeclarationModel model;
    setUpDeclaration(model);
    int round = 0;
    for (auto _ : st) {
        model.reset();
        model.state.bFormCargado = true;
        fill(model, round++);
        benchmark::DoNotOptimize(model.text(188));
    }
    st.counters["boxes"] = static_cast<double>(std::size(kInputBoxes));
    st.counters["messages"] = boxes.shown;
    platform::setMessages(nullptr);
}
BENCHMARK(BM_FullRecomputation)->Unit(benchmark::kMicrosecond);

// The recomputation after a rate change on a full declaration.
void BM_RecalculaVentasCompras(benchmark::State& st) {
    AnswerDefault boxes;
    platform::setMessages(&boxes);
    DeclarationModel model;
    setUpDeclaration(model);
    fill(model, 0);
    int round = 0;
    for (auto _ : st) {
        gsTasaVenta = (round++ % 2) ? QStringLiteral("0.17") : QStringLiteral("0.18");
        model.RecalculaVentas();
        model.RecalculaCompras();
        benchmark::DoNotOptimize(model.text(188));
    }
    platform::setMessages(nullptr);
}
BENCHMARK(BM_RecalculaVentasCompras)->Unit(benchmark::kMicrosecond);

// What the form's guard costs a user's action (a key, a click): the point
// it keeps to put the form back, taken before the action's handler. Arg:
// the answers clicked before, the customers' withholdings and the
// suppliers' perceptions answered No or Si in a seeded order that seldom
// repeats itself, each never the click just given (the answers given are
// kept for every period typed next). The goal: the same cost after 2,000
// clicks as after none.
void BM_ActionGuard(benchmark::State& st) {
    AnswerDefault boxes;
    platform::setMessages(&boxes);
    DeclarationModel model;
    setUpDeclaration(model);
    declaration::FormLogic form(model, nullptr);
    declaration::OptionGroup* groups[] = {&model.answers.optClientes, &model.answers.optProveedor};
    std::mt19937 random(7);
    int last = -1;
    for (int i = 0; i < st.range(0); ++i) {
        int pick = last;
        while (pick == last) pick = std::uniform_int_distribution<int>(0, 3)(random);
        form.optionClicked(*groups[pick / 2], pick % 2 ? declaration::Si : declaration::No);
        last = pick;
    }
    for (auto _ : st) benchmark::DoNotOptimize(form.runAction([] {}));
    platform::setMessages(nullptr);
}
BENCHMARK(BM_ActionGuard)->Arg(0)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
