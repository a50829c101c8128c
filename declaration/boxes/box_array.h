// The box array txtvalor of the declaration form: one box per box number,
// each with its text (the value: there is no other store) and the three
// properties of its look (enabled, locked, background), plus the entry
// width the entry rules set.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "declaration/form_state.h"
#include "platform/text.h"

namespace declaration {

struct Box {
    int number = 0;
    QString text;
    bool enabled = true;
    bool locked = false;
    Background background = Background::White;
    bool visible = true;
    int maxLength = 0;  // entry width (0: no limit)
    // The text is as the user typed it; its display format waits for the
    // leave (DeclarationModel::typeText).
    bool formatWaits = false;
    // No save stores what the box shows, as the declaration stands: it is
    // not in the save's list, the regime skips it or a rectifying
    // declaration's cut drops it. Whatever its own look, it takes no typing
    // (DeclarationModel::markBoxesNotStored).
    bool notStored = false;

    // The number the text reads as (CDbl), kept until the text changes:
    // the cascade reads the same boxes many times.
    const std::optional<double>& numeric() const {
        if (!numberKnown_) {
            number_ = platform::vb::CDbl(text);
            numberKnown_ = true;
        }
        return number_;
    }
    void textChanged() { numberKnown_ = false; }

private:
    mutable std::optional<double> number_;
    mutable bool numberKnown_ = false;
};

// The 126 box numbers of the form.
extern const std::array<int, 126> kBoxNumbers;
// The form's list aCasillas (129 entries, with repeats and nine numbers
// that have no box), in its order.
extern const std::array<int, 129> kACasillas;

class BoxArray {
public:
    BoxArray();
    bool has(int number) const { return number >= 0 && number < kSlots && slot_[number] >= 0; }
    // The box of a number of the form; asking for a number without a box
    // is a programming error (asserted) and answers a spare box.
    Box& operator[](int number);
    const Box& operator[](int number) const;
    std::vector<Box>& all() { return boxes_; }
    const std::vector<Box>& all() const { return boxes_; }

private:
    static constexpr int kSlots = 1811;
    std::array<int16_t, kSlots> slot_;
    std::vector<Box> boxes_;
    Box spare_;
};

}  // namespace declaration
