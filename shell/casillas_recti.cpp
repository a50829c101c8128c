/*
 * Works out which box numbers belong to each tax kind and regime group, and publishes them as
 * sorted three-digit texts. Each list starts from the common boxes, takes the kind's own ranges
 * and is then adjusted for the group. CargarCasillasRecti stores all the combinations in the
 * global gaCasRecti and makes sure the work table exists.
 */
#include "shell/casillas_recti.h"

#include <QSet>
#include <algorithm>
#include <initializer_list>
#include <utility>

#include "core/conexion.h"
#include "core/globals.h"

namespace shell {

namespace {

// A box list written as single boxes and ranges {from, to}.
using Ranges = std::initializer_list<std::pair<int, int>>;

// Both ends of a range are included, so {861, 862} gives two boxes and {790, 790} gives one.
// Ranges that overlap do no harm, because the set keeps each box once.
void add(QSet<int>& boxes, Ranges ranges) {
    for (const auto& [from, to] : ranges)
        for (int box = from; box <= to; ++box) boxes.insert(box);
}

// Takes single boxes, not ranges: a list of two numbers here means two boxes, whereas add would
// read a pair as from and to.
void remove(QSet<int>& boxes, std::initializer_list<int> list) {
    for (int box : list) boxes.remove(box);
}

const Ranges kCommon = {{2, 2},     {5, 5},     {7, 7},     {12, 12},   {15, 15},
                        {56, 56},   {601, 609}, {721, 722}, {790, 790}, {847, 847},
                        {861, 862}, {865, 868}, {871, 873}, {875, 877}};

const Ranges kIgvBoxes = {
    {40, 41},   {100, 103}, {105, 117}, {119, 120}, {122, 122}, {124, 128}, {131, 131}, {140, 140},
    {145, 145}, {152, 153}, {164, 165}, {168, 169}, {171, 171}, {173, 176}, {178, 181}, {184, 185},
    {187, 189}, {195, 197}, {199, 207}, {210, 217}, {400, 407}, {410, 417}, {420, 427}, {430, 437},
    {509, 511}, {513, 513}, {517, 519}, {869, 870}, {874, 874}, {880, 880}, {890, 890}, {898, 898}};

const Ranges kRentaBoxes = {{301, 307}, {312, 312}, {315, 315}, {317, 319}, {324, 324},
                            {326, 328}, {336, 336}, {361, 364}, {380, 380}, {513, 513},
                            {837, 839}, {843, 843}, {869, 870}, {880, 880}, {890, 890}};

const Ranges kIevBoxes = {{40, 41}, {190, 194}, {381, 381}, {383, 385}};

const Ranges kIvapBoxes = {{102, 103}, {107, 108}, {110, 111}, {113, 117}, {119, 120}, {122, 122},
                           {126, 126}, {128, 128}, {169, 169}, {173, 173}, {178, 178}, {182, 182},
                           {200, 207}, {210, 217}, {340, 345}, {347, 347}, {351, 353}, {400, 407},
                           {410, 417}, {420, 427}, {430, 437}, {509, 511}};

const Ranges kRetencionesBoxes = {{320, 322}, {371, 372}, {374, 375}, {379, 379},
                                  {540, 543}, {545, 547}, {551, 551}, {899, 899}};

// Builds in a fixed order: common boxes, the kind's list, then the group's changes. Removals work
// only on what is already in the set, so the second switch has to follow the first.
QSet<int> boxesOf(int kind, int group) {
    QSet<int> boxes;
    // Retenciones de 4ta e IES cannot be rectified under the special regime
    // (the check box refuses it): its list keeps box 790 alone.
    if (kind == kRetenciones && group == 5) return {790};
    add(boxes, kCommon);
    switch (kind) {
        case kIgv:
            add(boxes, kIgvBoxes);
            break;
        case kRenta:
            add(boxes, kRentaBoxes);
            break;
        case kRetenciones:
            add(boxes, kRetencionesBoxes);
            break;
        case kIev:
            add(boxes, kIevBoxes);
            break;
        case kIvap:
            add(boxes, kIvapBoxes);
            break;
        default:
            // An unknown kind gives an empty set and drops the common boxes already added.
            return {};
    }
    // Box 864 is the gap between {861, 862} and {865, 868} in the common list; groups 3 and 4 fill
    // it whatever the kind.
    if (group == 3 || group == 4) boxes.insert(864);
    switch (kind) {
        case kIgv:
            // These four come from the ranges {152, 153} and {173, 176}, so boxes 173 and 176 stay
            // in the list.
            if (group == 2 || group == 5) remove(boxes, {152, 153, 174, 175});
            if (group == 3) add(boxes, {{160, 163}, {172, 172}, {220, 227}});
            if (group == 4) boxes.insert(172);
            break;
        case kRenta:
            if (group == 5) add(boxes, {{331, 331}, {512, 512}, {516, 516}, {878, 879}});
            break;
        case kIvap:
            if (group == 5) add(boxes, {{105, 105}, {109, 109}});
            break;
        default:
            break;
    }
    return boxes;
}

}  // namespace

// Kinds run from 0 but groups from 1; a value outside either range gives an empty list.
QStringList casillasRecti(int kind, int group) {
    if (kind < 0 || kind > 4 || group < 1 || group > 5) return {};
    QList<int> boxes = boxesOf(kind, group).values();
    // A QSet has no defined order, so the numbers are sorted before they become text.
    std::sort(boxes.begin(), boxes.end());
    QStringList texts;
    texts.reserve(boxes.size());
    // Pads with zeros to three digits: box 2 becomes "002" and box 40 becomes "040". With equal
    // widths, text order and numeric order agree.
    for (int box : boxes) texts << QStringLiteral("%1").arg(box, 3, 10, QLatin1Char('0'));
    return texts;
}

}  // namespace shell

// Refills the lists on each call. Slot 0 of every kind is emptied because groups count from 1,
// which lets a group number index the array directly.
void CargarCasillasRecti() {
    for (int kind = 0; kind < 5; ++kind) {
        gaCasRecti[kind][0].clear();
        for (int group = 1; group <= 5; ++group)
            gaCasRecti[kind][group] = shell::casillasRecti(kind, group);
    }
    // An existing table is kept as it is, rows included; only a missing one is created, together
    // with its index. The Text(3) column fits the three-digit texts.
    if (ExisteTabla(QStringLiteral("tmp0985CasillasRecti"))) return;
    EjecutaSQL(QStringLiteral("create table tmp0985CasillasRecti( casilla  Text(3))"));
    EjecutaSQL(QStringLiteral(
        "CREATE INDEX IDX_tmp0985CasillasRecti ON tmp0985CasillasRecti([casilla]);"));
}
