// Error numbers of the report engine's failures, kept to the run time's
// numbers so that the dispatcher's table reads them as it always did.
#pragma once

#include <QString>

#include "platform/db.h"

namespace reports {

inline constexpr int kErrFileNotFound = 53;
inline constexpr int kErrFileAlreadyOpen = 55;
inline constexpr int kErrFileExists = 58;
inline constexpr int kErrBadFileMode = 52;
inline constexpr int kErrDeviceIo = 57;
inline constexpr int kErrDiskFull = 61;
inline constexpr int kErrPathFileAccess = 75;
inline constexpr int kErrPathNotFound = 76;
inline constexpr int kErrInvalidProperty = 380;
inline constexpr int kErrPrinter = 482;
inline constexpr int kErrPrintCancelled = 20545;

// The text of a report engine error number.
QString reportErrorText(int number);

// A failure of the report engine, by its number.
class ReportError : public platform::DbError {
public:
    explicit ReportError(int number) : platform::DbError(number, reportErrorText(number)) {}
};

}  // namespace reports
