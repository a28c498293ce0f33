// Where each entry of the content file MRV1.DAT starts: element k - 1 holds
// the stored offset of entry k, numbered through the menus in menu order.
// The byte at a stored offset is the 0xFA that closes the entry before it;
// an entry's first byte is the one after. The data file tool lays the file
// out from this same table, so the two cannot drift apart.
#pragma once

namespace program {

inline constexpr int kTextOffEntries = 27;

// In menu order: the article, the site listing and the member listing; the
// seven logos; then the eight VGA pictures, which are files of their own, and
// the slots that no menu entry uses.
inline constexpr long TextOff[kTextOffEntries] = {
    42103, 39508, 40782,                                //
    0,     19328, 22099, 29621, 32677, 34310, 37955,    //
    0,     0,     0,     0,     0,     0,     0,     0, //
    0,     0,     0,     0,     0,     0,     0,     0, 0,
};

// Where the slot of entry `number` ends: the next stored offset in file
// order, which holds the 0xFA closing the entry. The entry standing last in
// the file (the article) has no end but the file's own: -1.
inline constexpr long EntrySlotEnd(int number) {
    long at = TextOff[number - 1], next = -1;
    for (long offset : TextOff)
        if (offset > at && (next < 0 || offset < next)) next = offset;
    return next;
}

} // namespace program
