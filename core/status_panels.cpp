/*
 * Hands out one program-wide set of panels: the installed one, or a text-keeping default built at
 * first use.
 */
#include "core/status_panels.h"

namespace core {
namespace {
MemoryStatusPanels& fallback() {
    static MemoryStatusPanels panels;
    return panels;
}
StatusPanels* installed = nullptr;
}  // namespace

StatusPanels& statusPanels() {
    return installed ? *installed : fallback();
}
void installStatusPanels(StatusPanels* panels) {
    installed = panels;
}

}  // namespace core
