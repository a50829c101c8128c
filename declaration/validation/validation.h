// The checks of a whole declaration on the form's model: ValidaTodo (the
// rule groups of IGV, IVAP, IEV, income tax, fourth category and IES, and
// the payment form), the identification and question checks ValIdent and
// ValPreguntas, and the helpers the rules use (FaltanCasillas, Blanqueo).
//
// Modes: "0" reports every failure as a line of the message file Mens.txt
// (in gsSysPath; gsArchivoRep names it) and shows FrmConsist at the end;
// "2" (ValidaTodo only) answers False at the first failure and writes
// nothing; the checks take any other value as interactive: the first
// failure is shown in a box and ends the check.
#pragma once

#include <QString>
#include <memory>

#include "declaration/boxes/declaration_model.h"
#include "declaration/validation/message_file.h"

namespace declaration {

// The program's title, for the boxes that carry it rather than the form's
// caption (the message-box facade would put the executable's name there).
inline const QString kProductTitle = QStringLiteral("Zelmora");

class Validation {
public:
    // Port and lookups are not owned; nullptr gives ones that do nothing.
    Validation(DeclarationModel& model, FormPort* port, DeclarationLookups* lookups);

    bool ValidaTodo(const QString& modo);
    bool ValIdent(const QString& modo);
    bool ValPreguntas(const QString& modo);
    // The last tab a user can bring forward from the identification tab
    // (FormHooks::lastTabReached) by the answers alone: what no answer
    // mends (the taxpayer, the period, the installation's parameters, the
    // agreement's rates) is taken as the user will mend it, so that it
    // keeps no page out of reach.
    int lastTabReached();
    // FormHooks::unansweredQuestions and lastTabOnceAnswered.
    unsigned unansweredQuestions();
    int lastTabOnceAnswered(unsigned answering);
    QString FaltanCasillas();
    void Blanqueo();

    // The message file of the last report run.
    const MessageFile& messageFile() const { return file_; }

private:
    struct Run;
    bool groupIgv1(Run& run);
    bool groupIvap(Run& run);
    bool groupRenta1(Run& run);
    bool groupIev1(Run& run);
    bool groupIgv2(Run& run);
    bool groupRenta2(Run& run);
    bool groupCuarta(Run& run);
    bool groupIev2(Run& run);
    bool groupEstadoGanancias(Run& run);
    bool groupRenta3(Run& run);
    bool groupFormaPago(Run& run);
    bool groupCuarta2008(Run& run);
    bool specialCredit(Run& run);

    void writeLine(const QString& message);
    bool toPayExceeds(int debt, int pay) const;
    bool empty(int n) const { return model_.Vacio(n); }
    double vale(int n) const { return model_.Vale(n); }

    DeclarationModel& model_;
    FormPort* port_;
    DeclarationLookups* lookups_;
    NullFormPort nullPort_;
    NoLookups noLookups_;
    MessageFile file_;
    bool quiet_ = false;
    bool held_ = false;
    bool answersOnly_ = false;
    // The questions taken as answered, the one whose missing answer the
    // check being asked stands in, and the one the last failing check did.
    unsigned answering_ = 0;
    unsigned pending_ = 0;
    unsigned failedFor_ = 0;
    bool unanswered(unsigned question, bool missing);
    void noteFailure(bool failed);
};

// Fills model.hooks.ValIdent, ValPreguntas, ValidaTodo, lastTabReached,
// unansweredQuestions and lastTabOnceAnswered; the returned object lives as long as the hooks do
// (they share it).
std::shared_ptr<Validation> installValidationHooks(DeclarationModel& model, FormPort* port,
                                                   DeclarationLookups* lookups);

}  // namespace declaration
