// The boxes that a rectifying declaration keeps for each tax kind and
// income-regime group, and the work table the cut compares them through.
#pragma once

#include <QStringList>

namespace shell {

// Concepts, as the rectification check boxes number them.
enum RectiConcept { kIgv = 0, kRenta = 1, kRetenciones = 2, kIev = 3, kIvap = 4 };

// The boxes of one kind (0-4) in one regime group (1-5), as
// three-digit texts in ascending order.
QStringList casillasRecti(int kind, int group);

}  // namespace shell

// Fills gaCasRecti and creates the work table tmp0985CasillasRecti with
// its index when the database lacks it.
void CargarCasillasRecti();
