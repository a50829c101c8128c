// The lines of the declaration form's box tabs outside the debt section, as
// the printed declaration lays them out: each line has its caption, the
// form's own label where the form has one, and its boxes by column under
// the table's column heads; lines stand under the section and group
// headings they share. With the debt section's boxes (form_logic.h) they
// are the one account of where each box stands: the window is built from
// it, and the form reads from it which page and frames show a box.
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
// Tab "&Renta": the boxes of the payment on account's two systems, each
// on its system's line at the top of Frame99 (the coefficient, then the
// percentage); the payment on account of Frame99 after those lines; the
// special regime's area, in the frame fraSum2; and the boxes of the tab
// that have no line of their own.
const std::array<int, 2>& paymentSystemBoxes();
const BoxTable& paymentTable();
int areaBox();
const char* areaFrame();
const std::vector<int>& incomeBoxesWithoutLine();
// The boxes that keep the income-statement answer by its date: no page
// shows them.
const std::vector<int>& boxesWithoutPage();

// The boxes of these tabs for which no text names their line.
const std::vector<int>& boxesWithoutCaption();

}  // namespace declaration
