/*
 * Keeps three dependent lists in step, each filled from the choice made in the one above it. A
 * user's choice passes through choose, which runs the load as a window action and puts the old
 * choice back if it fails, while setCodigoubigeo runs the same loads itself and lets an error
 * reach its caller. Both hold writing_ up while they work, so index changes made by code do not
 * start the handlers again. The code is not stored apart: it is read from the district list's
 * current row.
 */
#include "core/ui/ubigeomxr.h"

#include <QComboBox>
#include <QFormLayout>

#include "core/globals.h"
#include "core/modgen00.h"
#include "core/ui/window_action.h"

namespace {

void fill(QComboBox* combo, const QList<CodeName>& rows) {
    combo->clear();
    // This row keeps index 0 for no choice, so real rows start at 1 and a choice is tested with
    // index > 0.
    combo->addItem(QString(), QString());  // nothing chosen
    for (const CodeName& r : rows) combo->addItem(r.second, r.first);
    combo->setCurrentIndex(0);
}

QString chosenName(const QComboBox* combo) {
    return combo->currentIndex() > 0 ? combo->currentText().trimmed() : QString();
}

}  // namespace

UbigeoMXR::UbigeoMXR(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UbigeoMXR1"));
    departamento_ = new QComboBox(this);
    provincia_ = new QComboBox(this);
    distrito_ = new QComboBox(this);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Departamento:"), departamento_);
    form->addRow(QStringLiteral("Provincia:"), provincia_);
    form->addRow(QStringLiteral("Distrito:"), distrito_);

    writing_ = true;
    fill(departamento_, goBaseDatos ? departmentList() : QList<CodeName>());
    fill(provincia_, {});
    fill(distrito_, {});
    writing_ = false;

    connect(departamento_, &QComboBox::currentIndexChanged, this, [this] {
        if (!writing_) choose(departamento_, departamentoShown_, [this] { loadProvinces(); });
    });
    connect(provincia_, &QComboBox::currentIndexChanged, this, [this] {
        if (!writing_) choose(provincia_, provinciaShown_, [this] { loadDistricts(); });
    });
    connect(distrito_, &QComboBox::currentIndexChanged, this, [this] {
        if (!writing_) emit cambiado();
    });
}

// shown is the row for which the lists below were loaded, and it moves only after a load succeeds,
// so it is the row to go back to.
void UbigeoMXR::choose(QComboBox* combo, int& shown, const std::function<void()>& load) {
    // A choice whose list below cannot be read is taken back: the lists
    // stay as they were, and the failure is told once.
    writing_ = true;
    const bool done = runWindowAction(load);
    if (done)
        shown = combo->currentIndex();
    else
        combo->setCurrentIndex(shown);
    writing_ = false;
    if (done) emit cambiado();
}

// provinceList runs before fill clears anything, so if it throws, both lists are still whole. The
// districts belonged to the former province and are emptied.
void UbigeoMXR::loadProvinces() {
    const QString dep = departamento_->currentData().toString();
    fill(provincia_, dep.isEmpty() ? QList<CodeName>() : provinceList(dep));
    provinciaShown_ = 0;
    fill(distrito_, {});
}

void UbigeoMXR::loadDistricts() {
    const QString prov = provincia_->currentData().toString();
    fill(distrito_, prov.isEmpty() ? QList<CodeName>() : districtList(prov));
}

QString UbigeoMXR::codigoubigeo() const {
    return distrito_->currentIndex() > 0 ? distrito_->currentData().toString() : QString();
}

// Each level is found by a prefix of the code: 150122 looks for 15, then 1501, then 150122. An
// unknown part leaves its own level and those below on the blank row. cambiado is not emitted.
void UbigeoMXR::setCodigoubigeo(const QString& codigo) {
    const QString code = codigo.trimmed();
    writing_ = true;
    const int dep = code.isEmpty() ? 0 : departamento_->findData(code.left(2));
    departamento_->setCurrentIndex(dep < 0 ? 0 : dep);
    loadProvinces();
    if (dep > 0) {
        const int prov = provincia_->findData(code.left(4));
        provincia_->setCurrentIndex(prov < 0 ? 0 : prov);
        loadDistricts();
        if (prov > 0) {
            const int dist = distrito_->findData(code);
            distrito_->setCurrentIndex(dist < 0 ? 0 : dist);
        }
    }
    // A later choice that fails must return to these rows.
    departamentoShown_ = departamento_->currentIndex();
    provinciaShown_ = provincia_->currentIndex();
    writing_ = false;
}

QString UbigeoMXR::descripcionubigeo() const {
    if (codigoubigeo().isEmpty()) return QString();
    return chosenName(departamento_) + QLatin1Char('-') + chosenName(provincia_) +
           QLatin1Char('-') + chosenName(distrito_);
}
