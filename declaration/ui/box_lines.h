// The lines of the declaration form's box tabs outside the debt section, as
// the printed declaration lays them out: each line has its caption, the
// form's own label where the form has one, and its boxes by column under
// the table's column heads; lines stand under the section and group
// headings they share.
#pragma once

#include <array>
#include <vector>

namespace declaration {

struct BoxLine {
    // Headings spanning the lines that share them (nullptr: none).
    const char* section = nullptr;
    const char* group = nullptr;
    // UTF-8; nullptr: the line's boxes show their numbers alone.
    const char* caption = nullptr;
    // The caption's control name when the form names it (its text then
    // follows the form's procedures); nullptr: a label of the window.
    const char* label = nullptr;
    std::array<int, 3> boxes{};            // by column; 0: none
    std::array<const char*, 3> numbers{};  // control names of the number labels
};

// A table of lines under its column heads, in a frame of its own when it
// has one (the frame's name and caption).
struct BoxTable {
    const char* frame = nullptr;
    const char* title = nullptr;
    std::vector<const char*> heads;
    std::vector<BoxLine> lines;
};

// Tab "IGV/IEV" of SSTab1: the sub-tabs "Ventas" and "Compras".
const std::vector<BoxTable>& salesTables();
const std::vector<BoxTable>& purchaseTables();
// Tab "Retenc. Trab. Independ.": the fee-receipt totals.
const BoxTable& feeTable();
// Tab "&Renta": the payment on account of Frame99 after its two system
// lines, and the boxes of the tab that have no line of their own.
const BoxTable& paymentTable();
const std::vector<int>& incomeBoxesWithoutLine();

// The boxes of these tabs for which no text names their line.
const std::vector<int>& boxesWithoutCaption();

}  // namespace declaration
