// Selvic's entry: the message boxes go to a display when there is one and
// to standard error otherwise, so a run with nobody there never waits.
#include "checker/program_start.h"
#include "send_summary/selvic.h"

int main(int argc, char** argv) {
    QStringList arguments;
    const auto app = checker::startProgram(argc, argv, QStringLiteral("Selvic"), arguments);
    return send_summary::runSelvic(arguments);
}
