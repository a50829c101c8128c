#include "core/globals.h"
#include "core/runtime_error.h"

namespace core {

platform::Database& baseDatos() {
    // 91: object variable not set, as the platform said of a database
    // used before it was opened.
    if (!goBaseDatos) throw RunTimeError(91);
    return *goBaseDatos;
}

}  // namespace core
