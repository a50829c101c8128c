// Which boxes the save stores as the declaration stands. A box whose amount
// no save keeps must not take typing: the user would see an amount that is
// gone after Grabar.
#include <QSet>
#include <bitset>

#include "core/globals.h"
#include "declaration/boxes/declaration_model.h"

namespace declaration {

namespace {

QString box3(int n) {
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

// The boxes the save writes from their text: the list aCasillas, and box
// 315, written with the answers.
bool inSaveList(int n) {
    static const std::bitset<2048> listed = [] {
        std::bitset<2048> b;
        for (int m : kACasillas) b.set(m);
        b.set(315);
        return b;
    }();
    return n >= 0 && n < 2048 && listed.test(n);
}

}  // namespace

bool DeclarationModel::skippedInEspecial(int n) {
    static const QString list =
        QStringLiteral("371-374-379-543-545-551-371-375-542-546-320-321-322-540-541");
    return list.contains(box3(n));
}

bool DeclarationModel::listWritesBox(int n) const {
    switch (n) {
        case 171:
            return answers.optProveedor.is(Si);
        case 179:
            return answers.optClientes.is(Si);
        case 326:
            return answers.optTercera.is(Si);
        default:
            return false;
    }
}

int DeclarationModel::regimeGroup() const {
    // General, MYPE and Convenio without a Ley 27360 answer count as "No",
    // as box 847 stores it.
    switch (answers.optRenta.chosen()) {
        case renta::General:
        case renta::Mype:
        case renta::Convenio:
            return answers.optDl885.is(Si) ? 2 : 1;
        case renta::Amazonia:
            return 3;
        case renta::Frontera:
            return 4;
        case renta::Especial:
            return 5;
        default:
            return 0;
    }
}

void DeclarationModel::forEachBoxKeptByCut(const std::function<void(const QString&)>& keep) const {
    const int group = regimeGroup();
    // No regime chosen yet (the save asks for one first): what the cut keeps
    // under some regime, so that a box none of them keeps counts as gone.
    const int firstGroup = group > 0 ? group : 1;
    const int lastGroup = group > 0 ? group : 5;
    for (int kind : {0, 1, 3, 4, 2}) {
        if (!answers.chkConcepto.ticked(kind)) continue;
        for (int g = firstGroup; g <= lastGroup; ++g) {
            const QStringList& list = gaCasRecti[kind][g];
            for (int i = 0; i < list.size() && i < 300 && !list.at(i).isEmpty(); ++i)
                keep(list.at(i));
        }
    }
    if (answers.optRenta.is(renta::Mype) || group == 0) keep(QStringLiteral("390"));
    keep(QStringLiteral("391"));
    if (gsPeriodo >= QStringLiteral("201711") && answers.chkConcepto.ticked(0)) {
        keep(QStringLiteral("183"));
        keep(QStringLiteral("186"));
    }
}

namespace {

std::optional<QSet<QString>> keptByCut(const DeclarationModel& m) {
    const Answers& a = m.answers;
    if (!a.OptRectifica.is(Si)) return std::nullopt;
    const int group = m.regimeGroup();
    bool listed = false;
    for (int kind = 0; kind < 5; ++kind)
        for (int g = group > 0 ? group : 1; g <= (group > 0 ? group : 5); ++g)
            if (a.chkConcepto.ticked(kind) && !gaCasRecti[kind][g].isEmpty()) listed = true;
    if (!listed) return std::nullopt;
    QSet<QString> kept;
    m.forEachBoxKeptByCut([&kept](const QString& box) { kept.insert(box); });
    return kept;
}

bool stores(const DeclarationModel& m, int n, const std::optional<QSet<QString>>& kept) {
    if (!inSaveList(n)) return false;
    if (m.answers.optRenta.is(renta::Especial) && DeclarationModel::skippedInEspecial(n))
        return false;
    // The save empties box 318 before it writes the boxes in these months.
    if (n == 318 && gsPeriodo.mid(4, 2) < QStringLiteral("04")) return false;
    return !kept || kept->contains(box3(n));
}

}  // namespace

std::optional<QSet<QString>> DeclarationModel::boxesKeptByCut() const {
    return keptByCut(*this);
}

bool DeclarationModel::saveStores(int n) const {
    return stores(*this, n, keptByCut(*this));
}

bool DeclarationModel::cutDeletesRow(int row) const {
    const auto kept = keptByCut(*this);
    return kept && !kept->contains(box3(row));
}

bool DeclarationModel::cutLeavesOut(int n) const {
    return stores(*this, n, std::nullopt) && !saveStores(n);
}

void DeclarationModel::markBoxesNotStored() {
    const auto kept = keptByCut(*this);
    for (Box& b : boxes_.all()) {
        const bool notStored = !stores(*this, b.number, kept);
        if (b.notStored == notStored) continue;
        b.notStored = notStored;
        changed(b.number);
    }
}

}  // namespace declaration
