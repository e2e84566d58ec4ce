// The engine's handle table: small numbers that stand for objects of the engine where a
// host or a script passes a number (a window handle, a drawing device, a bitmap, a line's
// point array). A number names one kind of object; asking for another kind, or for a
// number the table did not give (or took back), answers null, so a number is never taken
// for an address. Numbers are not given twice in a process.
#pragma once

#include <cstdint>

namespace kv::draw {
class Bitmap;
}

namespace vx {

enum class VxHandleKind : int32_t {
    Window = 1,       // VxDocWindow
    Device = 2,       // VxGraphics a host paints on
    Bitmap = 3,       // kv::draw::Bitmap a host owns
    Point = 4,        // VxPoint a host owns (two doubles)
    LinePoints = 5,   // VxLine: its point array as it is when read
    UnitPicture = 6,  // VxFilledUnit: its picture's bitmap as it is when read
    Function = 7,     // a native function of a host (AddFunction), called by the script engine
    BackgroundPicture = 8,  // VxDocWindow: its document's background picture as it is when read
};

// A new number for the object (0 for null).
int32_t VxRegisterHandle(VxHandleKind kind, void* object);
// The object of the number when it is of that kind, else null.
void* VxHandleObject(int32_t handle, VxHandleKind kind);
// The number the object already has for that kind, or 0.
int32_t VxFindHandle(VxHandleKind kind, const void* object);
// Takes the number back; later lookups of it answer null.
void VxReleaseHandle(int32_t handle);
// Takes back every number of the object (it is going away).
void VxReleaseHandlesOf(const void* object);

// A copy of the bitmap the number stands for, as it is now: a host's bitmap, a unit's
// picture or a document's background picture. False for any other number, a picture that
// is not there (any more), and in a build without the drawing layer.
bool VxBitmapOfHandle(int32_t handle, kv::draw::Bitmap* out);

}  // namespace vx
