// Text and numbers as the original desktop platform had them, in one
// include. Each concern has its own header:
//   encoding.h       Windows-1252 (the ANSI code page), command-line arguments
//   text_files.h     Windows-1252 text files with CRLF line ends
//   number_parse.h   Val, IsNumeric, CDbl
//   number_format.h  Format with a number pattern; RoundHalfAway, Fix, Int, round15
//   number_text.h    valueText (CStr) and the check code's number text
//   date_format.h    FormatDate with a date pattern, CDate
//   trim.h           trimBlanks
#pragma once

#include "platform/date_format.h"
#include "platform/encoding.h"
#include "platform/number_format.h"
#include "platform/number_parse.h"
#include "platform/number_text.h"
#include "platform/text_files.h"
#include "platform/trim.h"
