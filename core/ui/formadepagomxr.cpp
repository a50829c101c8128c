/*
 * Keeps the choice of cheque or cash together with the bank, cheque number and amount that go with
 * it, and reports the user's changes through one signal. The setters of type and bank move the
 * same widgets the user does, so they raise writing_ while they work and the handlers stay silent.
 * The bank code lives in codBanco_ rather than in the combo, so it outlasts a reload. A change of
 * type or of habilitado_ ends in updateEnabled, which derives what can be used.
 */
#include "core/ui/formadepagomxr.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "core/globals.h"
#include "core/modgen00.h"
#include "core/ui/filtered_edit.h"
#include "core/ui/form_helpers.h"

FormaDePagoMXR::FormaDePagoMXR(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FormaDePagoMXR1"));
    cheque_ = new QRadioButton(QStringLiteral("Cheque"), this);
    efectivo_ = new QRadioButton(QStringLiteral("Efectivo"), this);
    group_ = new QButtonGroup(this);
    group_->addButton(cheque_);
    group_->addButton(efectivo_);
    banco_ = new QComboBox(this);
    // A pasted number longer than the field is refused, not cut.
    nroCheque_ = new FilteredEdit(this);
    nroCheque_->setMaxLength(20);
    monto_ = new QLineEdit(this);
    showReadOnly(monto_);  // the form writes the amount to pay
    monto_->setAlignment(Qt::AlignRight);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Forma de pago:"), this), 0, 0);
    grid->addWidget(cheque_, 0, 1);
    grid->addWidget(efectivo_, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Banco:"), this), 1, 0);
    grid->addWidget(banco_, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Nro. Cheque:"), this), 2, 0);
    grid->addWidget(nroCheque_, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Importe a pagar:"), this), 3, 0);
    grid->addWidget(monto_, 3, 1, 1, 2);

    // Moving from cheque to cash toggles two buttons, one off and one on; emitting only for the
    // one switched on reports the move once.
    connect(group_, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
        updateEnabled();
        if (on && !writing_) emit cambiado();
    });
    // An index of -1 (no current item) counts as no bank. Without the writing_ check, refilling
    // the list would overwrite codBanco_.
    connect(banco_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (writing_) return;
        codBanco_ = i < 0 ? QString() : banco_->itemData(i).toString();
        emit cambiado();
    });
    connect(nroCheque_, &QLineEdit::textEdited, this, [this] { emit cambiado(); });

    if (goBaseDatos) CargaBancos();
    setTipoPago(QStringLiteral("X"));
}

// Can be called again at any time: clear() and the first addItem() change the current index, so
// writing_ stays up until the list is full, and the code held before is then selected anew.
void FormaDePagoMXR::CargaBancos() {
    writing_ = true;
    banco_->clear();
    banco_->addItem(QString(), QString());  // no bank
    for (const CodeName& b : bankList())
        banco_->addItem(b.first + QStringLiteral(" - ") + b.second, b.first);
    writing_ = false;
    setCodBanco(codBanco_);
}

QString FormaDePagoMXR::TipoPago() const {
    if (cheque_->isChecked()) return QStringLiteral("C");
    if (efectivo_->isChecked()) return QStringLiteral("E");
    return QStringLiteral("X");
}

void FormaDePagoMXR::setTipoPago(const QString& tipo) {
    writing_ = true;
    const QString t = tipo.trimmed().toUpper();
    if (t == QLatin1String("C")) {
        cheque_->setChecked(true);
    } else if (t == QLatin1String("E")) {
        efectivo_->setChecked(true);
    } else {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while
        // both are cleared.
        group_->setExclusive(false);
        cheque_->setChecked(false);
        efectivo_->setChecked(false);
        group_->setExclusive(true);
    }
    writing_ = false;
    updateEnabled();
}

QString FormaDePagoMXR::CodBanco() const {
    const QString code = codBanco_.trimmed();
    return code.isEmpty() ? QStringLiteral("XX") : code;
}

// A code the list lacks selects the blank first item, yet CodBanco() still returns it, because
// writing_ keeps the index handler from replacing codBanco_ with the blank.
void FormaDePagoMXR::setCodBanco(const QString& codigo) {
    codBanco_ = codigo.trimmed();
    writing_ = true;
    const int at = codBanco_.isEmpty() ? 0 : banco_->findData(codBanco_);
    banco_->setCurrentIndex(at < 0 ? 0 : at);
    writing_ = false;
}

QString FormaDePagoMXR::NroCheque() const {
    return nroCheque_->text();
}

void FormaDePagoMXR::setNroCheque(const QString& numero) {
    // setText() does not raise textEdited, so a number written by the program emits no cambiado.
    nroCheque_->setText(numero);
}

QString FormaDePagoMXR::Monto() const {
    return monto_->text();
}

void FormaDePagoMXR::setMonto(const QString& monto) {
    monto_->setText(monto);
}

void FormaDePagoMXR::setHabilitado(const QString& valor) {
    habilitado_ = valor;
    updateEnabled();
}

// Bank and number open only for a cheque. Choosing cash disables them but leaves their contents in
// place.
void FormaDePagoMXR::updateEnabled() {
    const bool open = habilitado_.trimmed() != QLatin1String("0");
    cheque_->setEnabled(open);
    efectivo_->setEnabled(open);
    const bool byCheque = open && cheque_->isChecked();
    banco_->setEnabled(byCheque);
    nroCheque_->setEnabled(byCheque);
}
