// The host suite's support object: small services for texts, document
// numbers, periods, dates and keys. One instance for the whole run.
#pragma once

#include <QDate>
#include <QString>

namespace platform {

class Utilitario {
public:
    virtual ~Utilitario() = default;

    // The text filled with blanks on the right to n characters (a longer
    // text is cut to n).
    virtual QString CompletaEspacios(const QString& text, int n) const;
    // A text shorter than n filled on the left with the character up to n;
    // a longer text is returned unchanged.
    virtual QString RellenaIzquierda(const QString& text, int n, QChar fill) const;
    // A text shorter than n filled on the right with the character up to
    // n; a longer text is returned unchanged.
    virtual QString RellenaDerecha(const QString& text, int n, QChar fill) const;

    // Characters of a document number of data kind "0" (digits only).
    virtual bool ValidaDocumento(const QString& number, int a = 0, int b = 0) const;
    // Characters of a document number of another data kind (letters,
    // digits and "-").
    virtual bool ValidaDocumentoTipoDato(const QString& number, int a = 0, int b = 0,
                                         int c = 0) const;

    // 11 digits and the modulus-11 check digit over the first ten digits
    // with weights 5,4,3,2,7,6,5,4,3,2 (11 - sum mod 11; 10 gives 0, 11
    // gives 1).
    virtual bool ValidaRuc(const QString& ruc) const;
    // 0 valid; 5 wrong length; 1 not digits; 2 wrong check digit.
    virtual int EstadoRuc(const QString& ruc) const;

    // A complete period "MM/YYYY" between 01/1998 and the month of `today`.
    virtual bool RangoPeriodo(const QString& period, const QDate& today) const;
    // A valid date "dd/mm/yyyy" between the two bounds (texts dd/mm/yyyy),
    // bounds included.
    virtual bool RangoFecha(const QString& date, const QString& lower, const QString& upper) const;

    // Key filters: the accepted key code, or 0 when the key is refused.
    // Digits and backspace always; "." only with the flag; Enter refused.
    virtual int FiltraTeclaNumerica(int key, bool admitPoint, int a = 0, int b = 0) const;
    // Letters, digits and "-" (and backspace) for document numbers/series.
    virtual int FiltraTeclaDocumento(int key, bool flag1, bool flag2) const;
    // Letters (accented too), blanks, "&", "." , "'" and "-" (and backspace).
    virtual int FiltraTeclaNombre(int key, bool flag) const;
    // True when every character of the name passes FiltraTeclaNombre.
    virtual bool ValidaNombre(const QString& name) const;
    // The text to use for a name holding "Ñ" or "ñ": the name itself, since
    // the code page of the files and tables holds both letters.
    virtual QString ReemplazaEnie(const QString& name) const;
    // The key to use in place of the typed one: lower-case letters become
    // upper case.
    virtual int ConvierteTecla(int key) const;

    // Shows a message through the message-box facade: option 4 is the
    // information icon, any other the exclamation icon.
    virtual void Mensaje(const QString& text, const QString& title, int a, int b, int c) const;

    // True when the file exists (names found without regard to case).
    virtual bool ExisteArchivo(const QString& path) const;
};

// The instance of the run (created at start-up); tests may install a fake.
Utilitario* goUtilitario();
void setUtilitario(Utilitario* utilitario);

}  // namespace platform
