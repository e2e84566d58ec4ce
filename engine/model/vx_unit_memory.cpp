// Where units live. A load makes thousands of units of a handful of sizes, one after
// another; each taking a heap block of its own cost a search of the heap's bins per unit.
// Units of one size share blocks instead:
// - a room is a word naming its block and a spare word, then the unit; rooms of a size are
//   the unit's size and the two words, rounded up to 16 bytes, as the heap rounds its blocks;
// - a new unit takes a room freed in its size's newest block, else the newest block's next
//   unused room, else the rooms of another block of that size with free rooms (which then
//   becomes the newest), else a new block;
// - a freed room goes to its block's free list and is handed out again; a block goes back
//   to the heap when its last unit goes, so a document that is closed gives its blocks back
//   unless units of other documents still live in them;
// - a size's first block holds kFirstBlockRooms rooms and each further one twice as many as
//   the one before, up to kMaxBlockRooms, so that the rooms a size has made and not handed
//   out stay few beside what its units take;
// - units larger than kMaxRoomBytes take a heap block of their own.
// Units are made and destroyed on any thread: one lock guards every size, held for a few
// steps. Under AddressSanitizer every unit is a heap block of its own, so that a use after
// free is still caught.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <thread>

#include "engine/model/vx_sanitizer.h"
#include "engine/model/vx_unit.h"

namespace vx {

#if VX_ADDRESS_SANITIZED

void* VxUnit::operator new(std::size_t size) { return ::operator new(size); }
void VxUnit::operator delete(void* unit, std::size_t) noexcept { ::operator delete(unit); }

#else

namespace {

constexpr std::size_t kRoomAlign = 16;
constexpr std::size_t kMaxRoomBytes = 1024;
constexpr std::size_t kSizeCount = kMaxRoomBytes / kRoomAlign;
constexpr std::size_t kFirstBlockRooms = 8;
constexpr std::size_t kMaxBlockRooms = 32;

struct Block;
struct Size;

// A room: its block and a spare word, then the unit, which so starts on 16 bytes as a heap
// block does (a unit class aligned to 16 gets the plain operator new); while the room is
// free, the unit's first word chains the block's free rooms.
struct Room {
    Block* block;
    void* spare;
    Room* nextFree;
};
constexpr std::size_t kUnitOffset = offsetof(Room, nextFree);
static_assert(kUnitOffset % kRoomAlign == 0);

struct Block {
    Size* size;
    Block* prev;  // in its size's list of blocks with free rooms (never the newest)
    Block* next;
    Room* free;
    char* unused;  // the rooms never handed out, up to end
    char* end;
    uint32_t live;
    bool listed;
};
constexpr std::size_t kBlockHeader = (sizeof(Block) + kRoomAlign - 1) / kRoomAlign * kRoomAlign;

struct Size {
    Block* newest;
    Block* open;  // blocks with free rooms but the newest
    uint32_t blocks;
};

struct Pool {
    std::atomic_flag busy;
    Size sizes[kSizeCount];
};
constinit Pool g_pool{};

class Hold {
public:
    Hold() {
        while (g_pool.busy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    ~Hold() { g_pool.busy.clear(std::memory_order_release); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
};

std::size_t RoomBytes(std::size_t unitBytes) {
    return (unitBytes + kUnitOffset + kRoomAlign - 1) / kRoomAlign * kRoomAlign;
}

void List(Size& size, Block* block) {
    block->prev = nullptr;
    block->next = size.open;
    if (size.open != nullptr) size.open->prev = block;
    size.open = block;
    block->listed = true;
}

void Unlist(Size& size, Block* block) {
    if (block->prev != nullptr) block->prev->next = block->next;
    else size.open = block->next;
    if (block->next != nullptr) block->next->prev = block->prev;
    block->listed = false;
}

Block* NewBlock(Size& size, std::size_t roomBytes) {
    std::size_t rooms = kFirstBlockRooms << (size.blocks < 2 ? size.blocks : 2);
    if (rooms > kMaxBlockRooms) rooms = kMaxBlockRooms;
    const std::size_t bytes = kBlockHeader + rooms * roomBytes;
    char* memory = static_cast<char*>(::operator new(bytes));
    auto* block = new (memory) Block{&size, nullptr, nullptr, nullptr, memory + kBlockHeader, memory + bytes, 0, false};
    ++size.blocks;
    return block;
}

Room* TakeRoom(Block* block, std::size_t roomBytes) {
    if (Room* room = block->free) {
        block->free = room->nextFree;
        return room;
    }
    if (static_cast<std::size_t>(block->end - block->unused) < roomBytes) return nullptr;
    auto* room = reinterpret_cast<Room*>(block->unused);
    block->unused += roomBytes;
    room->block = block;
    return room;
}

}  // namespace

void* VxUnit::operator new(std::size_t size) {
    const std::size_t roomBytes = RoomBytes(size);
    if (roomBytes > kMaxRoomBytes) return ::operator new(size);
    Size& sizeOf = g_pool.sizes[roomBytes / kRoomAlign - 1];
    Hold hold;
    Block* block = sizeOf.newest;
    Room* room = block != nullptr ? TakeRoom(block, roomBytes) : nullptr;
    if (room == nullptr) {
        if ((block = sizeOf.open) != nullptr) Unlist(sizeOf, block);
        else block = NewBlock(sizeOf, roomBytes);
        sizeOf.newest = block;
        room = TakeRoom(block, roomBytes);
    }
    ++block->live;
    return reinterpret_cast<char*>(room) + kUnitOffset;
}

void VxUnit::operator delete(void* unit, std::size_t size) noexcept {
    if (unit == nullptr) return;
    if (RoomBytes(size) > kMaxRoomBytes) {
        ::operator delete(unit);
        return;
    }
    auto* room = reinterpret_cast<Room*>(static_cast<char*>(unit) - kUnitOffset);
    Block* gone = nullptr;
    {
        Hold hold;
        Block* block = room->block;
        Size& sizeOf = *block->size;
        room->nextFree = block->free;
        block->free = room;
        if (--block->live == 0) {
            if (block == sizeOf.newest) sizeOf.newest = nullptr;
            else if (block->listed) Unlist(sizeOf, block);
            --sizeOf.blocks;
            gone = block;
        } else if (block != sizeOf.newest && !block->listed) {
            List(sizeOf, block);
        }
    }
    if (gone != nullptr) ::operator delete(static_cast<void*>(gone));
}

#endif

}  // namespace vx
