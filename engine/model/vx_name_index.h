// VxNameIndex: a fixed set of names, each with a number, looked up without regard to case
// (ASCII letters fold, as EqualNoCase compares) by one hash probe, so that a reader that
// takes an attribute by its name does not compare the name with every name it knows.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace vx {

class VxNameIndex {
public:
    struct Entry {
        std::u16string_view name;  // spelled in lower case; the text must outlive the index
        int id;
    };

    explicit VxNameIndex(std::initializer_list<Entry> entries);

    // The number of the name, or none when the index lacks it.
    int Find(std::u16string_view name, int none = -1) const;

private:
    static uint32_t Hash(std::u16string_view name);

    std::vector<Entry> slots_;  // open addressing; an empty name marks a free slot
    uint32_t mask_ = 0;
};

}  // namespace vx
