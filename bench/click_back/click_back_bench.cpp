// A click into the active window of the program (offscreen unless
// QT_QPA_PLATFORM says otherwise), the press and the release as the window
// system hands them over, through the program's watch for clicks back from
// another program, while the program has a few widgets or many (3,000 as
// an open declaration form with its windows, 10,000). The watch looks only
// at the windows that lost the keyboard, nearly always none: a press costs
// the same however many widgets there are.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "core/ui/focus_moves.h"

namespace {

void BM_ClickIntoTheActiveWindow(benchmark::State& state) {
    // The program's other widgets, in a window not shown.
    QWidget others;
    for (int64_t i = 0; i < state.range(0); ++i) new QWidget(&others);
    QWidget window;
    window.resize(200, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    QWindow* handle = window.windowHandle();
    const QPoint at(100, 100);
    for (auto _ : state) {
        QTest::mousePress(handle, Qt::LeftButton, {}, at);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
    }
    state.counters["widgets"] = static_cast<double>(QApplication::allWidgets().size());
}
BENCHMARK(BM_ClickIntoTheActiveWindow)
    ->Arg(0)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    watchClicksBack(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
