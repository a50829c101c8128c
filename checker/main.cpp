// Brisel's entry: the message boxes go to a display when there is one and
// to standard error otherwise, so a run with nobody there never waits.
#include "checker/brisel.h"
#include "checker/program_start.h"

int main(int argc, char** argv) {
    QStringList arguments;
    const auto app = checker::startProgram(argc, argv, QStringLiteral("Brisel"), arguments);
    return checker::runBrisel(arguments);
}
