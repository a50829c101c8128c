// Run-time errors of the Basic platform that core services raise where the
// original raised them (an overflow, a subscript out of range). They are
// DbErrors so that the callers' error handlers, which report any error by
// its number, see them as the original handlers did.
#pragma once

#include "core/base_datos.h"
#include "platform/db.h"

namespace core {

inline constexpr int kErrInvalidCall = 5;
inline constexpr int kErrOverflow = 6;
inline constexpr int kErrSubscript = 9;
inline constexpr int kErrTypeMismatch = 13;

class RunTimeError : public platform::DbError {
public:
    explicit RunTimeError(int number)
        : platform::DbError(number, platform::genericErrorText(number)) {}
};

}  // namespace core
