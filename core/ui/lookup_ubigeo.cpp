/*
 * Lets the user pick a district and, on acceptance, turns its row in PARAM into the zone and
 * frontier state the declaration form works with. The picker starts from gsUbigeo and is set up
 * differently for the Amazon regime and for the others. Accepting reads the district's flags, has
 * zoneOf decode them, and closes the window only when a row was found and the code has six
 * characters; otherwise a message is shown and the window stays open.
 */
#include "core/ui/lookup_ubigeo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "core/globals.h"
#include "core/ui/ubigeomxr.h"
#include "core/ui/window_action.h"
#include "platform/messagebox.h"
#include "platform/recordset.h"

FrmUBIGEO::FrmUBIGEO(const UbigeoFormSide& form, QWidget* parent) : QDialog(parent), form_(form) {
    setWindowTitle(QStringLiteral("Ubicación Geográfica"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // a fixed dialog border
    picker_ = new UbigeoMXR(this);
    picker_->setObjectName(QStringLiteral("UbigeoMXR1"));
    layout->addWidget(picker_);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    aceptar_ = new QPushButton(QStringLiteral("&Aceptar"), this);
    cancelar_ = new QPushButton(QStringLiteral("&Cancelar"), this);
    buttons->addWidget(aceptar_);
    buttons->addWidget(cancelar_);
    layout->addLayout(buttons);
    connect(aceptar_, &QPushButton::clicked, this, &FrmUBIGEO::CmdAceptar_Click);
    connect(cancelar_, &QPushButton::clicked, this, &FrmUBIGEO::CmdCancelar_Click);
    // Comes last because it needs picker_. It is not wrapped in runWindowAction, so a database
    // error leaves the constructor and reaches the caller.
    Form_Load();
}

void FrmUBIGEO::Form_Load() {
    if (form_.amazonia) {
        picker_->regionamazonia = QStringLiteral("1100000000");
        picker_->selamazonia = QStringLiteral("A");
        picker_->regionamazonia = QStringLiteral("1100000000");
    } else {
        picker_->zonafrontera = QStringLiteral("1000000000");
        picker_->selfrontera = QStringLiteral("A");
        picker_->zonafrontera = QStringLiteral("1000000000");
    }
    picker_->setCodigoubigeo(gsUbigeo);
    // Written on opening already, so cancelling leaves the description of the starting code here,
    // not the text from before.
    gsDesUbigeo = picker_->descripcionubigeo();
}

// The first "1" alone decides, counted from 1: "0010000000" gives zone 3 without frontier, while a
// first "1" at position 10 or later, say 12, gives zone 1 with frontier. Flags without a "1", an
// empty text included, give zone 0 without frontier.
void FrmUBIGEO::zoneOf(const QString& flags, int& zona, bool& frontera) {
    const int p = flags.indexOf(QLatin1Char('1')) + 1;  // 0 when there is none
    // The tenth flag of the zone block counts as frontier too.
    if (p >= 10) {
        frontera = true;
        zona = 1;
    } else {
        frontera = false;
        zona = p;
    }
}

void FrmUBIGEO::CmdAceptar_Click() {
    const QString code = picker_->codigoubigeo();
    std::optional<QString> flags;  // the district's zone flags, when it has a row
    // A district that cannot be looked up leaves the window as it was, for
    // another try; the failure is told once.
    if (goBaseDatos && !runWindowAction([&] {
            platform::Recordset rs = platform::Recordset::openSnapshot(
                *goBaseDatos,
                QStringLiteral(
                    "Select mid(funcion,60,21) From param Where numero='001' and argumento=?"),
                {code});
            // Stays unset when the district has no row, which differs from a row with blank flags:
            // that one still counts as found and gives zone 0.
            if (!rs.eof()) flags = rs.value(0).toString();
        }))
        return;
    // Without a database the lookup is skipped and flags is unset, so the code falls through to
    // the message below.
    if (flags) {
        int zona = 0;
        bool frontera = false;
        zoneOf(*flags, zona, frontera);
        gyZona = zona;
        gbFrontera = frontera;
        for (QLabel* label : {form_.Label4, form_.Label38, form_.Label39, form_.Label40})
            if (label) label->setEnabled(true);
        // Reads gyZona back, so it must follow the assignment above; zone 3 shows as " 3".
        if (form_.lblZona) form_.lblZona->setText(QLatin1Char(' ') + QString::number(gyZona));
        if (code.size() == 6) {
            gsUbigeo = code;
            gsDesUbigeo = picker_->descripcionubigeo();
            accept();
            return;
        }
    }
    platform::MsgBox(QStringLiteral("No ha determinado correctamente la ubicación geográfica"),
                     platform::vbCritical, QStringLiteral("Error"));
}

void FrmUBIGEO::CmdCancelar_Click() {
    reject();
}
