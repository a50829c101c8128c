// Any bytes as an import file: the shape pass, then every line through the
// checks, the record key and the .Err line of each variant. Fails on a
// sanitizer report, a refusal without a code of its variant, a stored form
// that Windows-1252 cannot hold, a message off its column, or two results
// for one input.
#include <QBuffer>
#include <QSet>
#include <cstdint>
#include <cstdlib>

#include "imports/field_checks.h"
#include "imports/line_reader.h"
#include "platform/text.h"

using namespace imports;

namespace {

// Codes a variant may give besides its own texts.
QSet<QString> codesOf(const Variant& v) {
    // The texts' keys are the base set; the codes added below may have no text of their own, which
    // the message check allows for.
    QSet<QString> codes(v.ownTexts.keyBegin(), v.ownTexts.keyEnd());
    codes << "0001"
          << "0221";
    for (const QString& c : v.emptyCodes) codes << c;
    codes << v.runOutCode;
    if (v.kind == ImportKind::Recibos)
        for (const char* c : {"0200", "0222", "0239", "0850", "0852", "0853", "0854", "0855",
                              "0857", "0858", "0859", "0860", "0863", "0864", "0865", "0866",
                              "0867", "0868", "0869", "0870", "0871", "0872", "0861", "0862"})
            codes << QLatin1String(c);
    return codes;
}

// Everything is fixed, the date included, so a saved input gives the same result on any day.
// `rucRule` keeps its defaults: exactly 11 characters, digits only.
CheckContext context(ImportKind kind) {
    CheckContext c;
    c.ruc = QStringLiteral("20100000009");
    c.periodo = QStringLiteral("201312");
    c.today = QDate(2019, 6, 15);
    c.tasaRenta = QStringLiteral("10");
    c.topeRecibo = QStringLiteral("1500.00");
    c.types = kind == ImportKind::PercepcionesPI
                  ? QSet<QString>{"99", "01", "08", "12"}
                  : QSet<QString>{"55", "07", "99", "01", "08", "12"};
    return c;
}

// Aborts instead of using `assert`, which a build with NDEBUG would drop; the fuzzer records the
// abort as a crash.
void require(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (ImportKind kind :
         {ImportKind::Recibos, ImportKind::Percepciones, ImportKind::PercepcionesPI,
          ImportKind::Retenciones, ImportKind::Liquidaciones}) {
        const Variant& v = variant(kind);
        // Kept across calls, so each variant's set is built once per process and not for every
        // input.
        static QHash<int, QSet<QString>> known;
        if (!known.contains(static_cast<int>(kind)))
            known.insert(static_cast<int>(kind), codesOf(v));
        const QSet<QString>& codes = known[static_cast<int>(kind)];
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        LineReader reader;
        reader.open(&buffer);
        shapePass(v, reader);

        // The shape pass has read from the buffer, so it is rewound and the reader opened again.
        // The result of that pass is not used: the lines go through the checks whatever it found.
        buffer.seek(0);
        reader.open(&buffer);
        const CheckContext ctx = context(kind);
        // Declared outside the loop because the checks carry values from one line to the next.
        CheckState state, again;
        QByteArray raw;
        while (reader.next(raw)) {
            const QString line = platform::fromCp1252(raw);
            // Copied before the first walk changes it, so that the second walk starts from the
            // same state and must give the same answer.
            const CheckState before = state;
            const LineCheck a = checkLine(v, ctx, state, line);
            again = before;
            const LineCheck b = checkLine(v, ctx, again, line);
            require(a.accepted == b.accepted && a.code == b.code && a.fields == b.fields);
            if (!a.accepted) {
                require(codes.contains(a.code));
            } else {
                // A character that Windows-1252 lacks would not survive the way there and back.
                for (const QString& f : a.fields)
                    require(platform::fromCp1252(platform::toCp1252(f)) == f);
            }
            const QString key = kind == ImportKind::Recibos ? line.section(QLatin1Char('|'), 0, 0) +
                                                                  QLatin1Char(' ') + CadDev(line)
                                                            : CadDevPer(v, line);
            // An accepted line has no refusal code, so it takes 0228 and the message is still
            // built and checked.
            const QString code = a.accepted ? QStringLiteral("0228") : a.code;
            const QString found = errLine(v, key, code, true, QStringLiteral("T"));
            require(found.at(v.keyWidth) == QLatin1Char(' '));
            // A code without its own text must show the text passed in, "T". With a `keyWidth` of
            // 30, index 30 is the blank and the message runs from 31 to the end.
            require(found.mid(v.keyWidth + 1) == v.ownTexts.value(code, QStringLiteral("T")));
            // With the flag false the prefix is expected at index 24 for every variant, whatever
            // its `keyWidth`.
            require(errLine(v, key, code, false, QString())
                        .mid(24)
                        .startsWith(QLatin1String("Otro Error : ")));
        }
    }
    return 0;
}
