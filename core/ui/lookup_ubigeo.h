// "Ubicación Geográfica": the location of the taxpayer's domicile, chosen
// for the declaration form. Reads and writes the location state of
// globals.h (gsUbigeo, gsDesUbigeo, gyZona, gbFrontera).
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class UbigeoMXR;

// What the window touches on the declaration form.
struct UbigeoFormSide {
    bool amazonia = false;      // the income regime "Amazonía o Zona de Selva" is chosen
    QLabel* lblZona = nullptr;  // gets a blank and the zone number
    // Enabled once a location is accepted: "Zona:", "Código:", "Desc:" and
    // "Señale la ubicación de su domicilio".
    QLabel* Label4 = nullptr;
    QLabel* Label38 = nullptr;
    QLabel* Label39 = nullptr;
    QLabel* Label40 = nullptr;
};

class FrmUBIGEO : public QDialog {
    Q_OBJECT
public:
    // The caller sets gsUbigeo to the code the form shows before. Throws
    // DbError when the lists of the location cannot be read: the caller's
    // action is given up.
    explicit FrmUBIGEO(const UbigeoFormSide& form, QWidget* parent = nullptr);

    UbigeoMXR* UbigeoMXR1() const { return picker_; }
    QPushButton* CmdAceptar() const { return aceptar_; }
    QPushButton* CmdCancelar() const { return cancelar_; }

    // Zone and frontier flag of the 21 zone characters of a district
    // (positions 1-10 the zones, 12-21 the frontier block).
    static void zoneOf(const QString& flags, int& zona, bool& frontera);

public slots:
    void CmdAceptar_Click();
    void CmdCancelar_Click();

private:
    void Form_Load();

    UbigeoFormSide form_;
    UbigeoMXR* picker_ = nullptr;
    QPushButton* aceptar_ = nullptr;
    QPushButton* cancelar_ = nullptr;
};
