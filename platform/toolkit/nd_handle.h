// nd_handle.h - the table behind every kind of object handle the toolkit
// layer hands out (not for the system's modules, which see handles only as
// opaque values; ndtypes.h gives the contract).
//
// A handle is a value of the handle's pointer type that encodes a slot of
// the kind's table and a generation: the low half of the word is the slot
// number plus one, the high half the generation the slot had when the
// record was added. Removing a record moves its slot's generation on, so
// every copy of the old handle stops matching at once; the slot is reused
// (the last freed first) under its new generation, and a slot whose
// generation would wrap is retired for good. A handle of a removed record
// therefore never finds a record again, wherever the allocator puts the
// next one. Looking a handle up is an index and a compare.
//
// Tables belong to the GUI thread, as the toolkit does; they are not locked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

template <class Record, class Handle> class NdHandleTable {
    static_assert(sizeof(Handle) == sizeof(uintptr_t), "a handle is one word");

  public:
    // add: a new handle for rec (never a handle this table gave before);
    // null only when every slot number is taken.
    Handle add(Record* rec) {
        size_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            if (slots_.size() >= kSlotMask - 1) return nullptr;
            slot = slots_.size();
            slots_.push_back({nullptr, 1});
        }
        slots_[slot].rec = rec;
        live_++;
        return reinterpret_cast<Handle>((slots_[slot].gen << kSlotBits) | (uintptr_t)(slot + 1));
    }

    // find: the record behind h; null for null, a stale handle or a value
    // this table never gave.
    Record* find(Handle h) const {
        const Slot* s = slot_of(h);
        return s ? s->rec : nullptr;
    }

    // remove: forgets the record behind h; h and every copy of it are stale
    // from now on. Nothing for null or a stale handle. Returns the record
    // that was behind h (for its owner to free), or null.
    Record* remove(Handle h) {
        Slot* s = const_cast<Slot*>(slot_of(h));
        if (!s || !s->rec) return nullptr;
        Record* rec = s->rec;
        s->rec = nullptr;
        live_--;
        if (s->gen < kGenMax) {
            s->gen++;
            free_.push_back((size_t)(s - slots_.data()));
        }
        return rec;
    }

    // live: how many records the table holds.
    size_t live() const { return live_; }

  private:
    static constexpr unsigned kSlotBits = sizeof(uintptr_t) * 4;
    static constexpr uintptr_t kSlotMask = (uintptr_t(1) << kSlotBits) - 1;
    static constexpr uintptr_t kGenMax = ~uintptr_t(0) >> kSlotBits;

    struct Slot {
        Record* rec;   // null while the slot is free
        uintptr_t gen; // 1..kGenMax; the generation of the slot's current record
    };

    const Slot* slot_of(Handle h) const {
        uintptr_t v = reinterpret_cast<uintptr_t>(h);
        uintptr_t n = v & kSlotMask;
        if (n == 0 || n > slots_.size()) return nullptr;
        const Slot& s = slots_[n - 1];
        return s.rec && s.gen == (v >> kSlotBits) ? &s : nullptr;
    }

    std::vector<Slot> slots_;
    std::vector<size_t> free_; // free slots, the last freed at the back
    size_t live_ = 0;
};
