// The maker's location picker: department, province and district from the
// installation's parameter rows (030, 031, 001). The program writes the
// current code and the zone settings, and reads back the chosen six-digit
// code and its description "department-province-district".
#pragma once

#include <QWidget>
#include <functional>

class QComboBox;

class UbigeoMXR : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString codigoubigeo READ codigoubigeo WRITE setCodigoubigeo)
    Q_PROPERTY(QString descripcionubigeo READ descripcionubigeo)
    Q_PROPERTY(QString regionamazonia MEMBER regionamazonia)
    Q_PROPERTY(QString selamazonia MEMBER selamazonia)
    Q_PROPERTY(QString zonafrontera MEMBER zonafrontera)
    Q_PROPERTY(QString selfrontera MEMBER selfrontera)
    Q_PROPERTY(QString mensajeerror MEMBER mensajeerror)
    Q_PROPERTY(QString titulomensajeerror MEMBER titulomensajeerror)
public:
    // Reads the departments; throws DbError when they cannot be read.
    explicit UbigeoMXR(QWidget* parent = nullptr);

    // The chosen district's code; "" until a district is chosen.
    QString codigoubigeo() const;
    // Opens the picker on a code (department, province and district); an
    // empty or unknown code leaves nothing chosen. Throws DbError when the
    // lists cannot be read (the load of the picker's window is given up).
    void setCodigoubigeo(const QString& codigo);
    // "department-province-district" of the choice; "" without one.
    QString descripcionubigeo() const;

    // Zone settings the program passes in; they do not narrow the choice:
    // any district of the country may be a domicile.
    QString regionamazonia = QStringLiteral("0000000000");
    QString selamazonia = QStringLiteral("T");
    QString zonafrontera = QStringLiteral("0000000000");
    QString selfrontera = QStringLiteral("T");
    QString mensajeerror;
    QString titulomensajeerror;

    QComboBox* departamentoCombo() const { return departamento_; }
    QComboBox* provinciaCombo() const { return provincia_; }
    QComboBox* distritoCombo() const { return distrito_; }

signals:
    void cambiado();

private:
    void loadProvinces();
    void loadDistricts();
    // A department or province chosen: the list below it read again.
    void choose(QComboBox* combo, int& shown, const std::function<void()>& load);

    QComboBox* departamento_;
    QComboBox* provincia_;
    QComboBox* distrito_;
    bool writing_ = false;
    // The choices the lists below stand for.
    int departamentoShown_ = 0;
    int provinciaShown_ = 0;
};
