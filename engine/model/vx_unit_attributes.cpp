// Reading and writing the unit's common attributes as XML attributes and as binary
// records. Minimal bodies until the XML node tree and the binary reader are in place.
#include "engine/control/vx_errors.h"
#include "engine/model/vx_unit.h"

namespace vx {

int VxUnit::ReadBinaryAttribute(VxBinaryCursor&) { return kErrUnknownNode; }
int VxUnit::ReadXmlAttribute(std::u16string_view, std::u16string_view) { return kErrUnknownNode; }
void VxUnit::WriteBinaryAttributes(VxStringBuffer&) const {}
void VxUnit::WriteXmlAttributes(VxXmlNode&) const {}
int VxUnit::ReadBinaryChild(VxBinaryCursor&) { return 0; }
int VxUnit::ReadXmlChild(const VxXmlNode&) { return 0; }
void VxUnit::WriteBinaryChildren(VxStringBuffer&) const {}
void VxUnit::WriteXmlChildren(VxXmlNode&) const {}
void VxUnit::WriteXml(VxXmlNode&) const {}
int VxUnit::LoadFromXml(const VxXmlNode&) { return IsBusy() ? kErrUnitBusy : 0; }
void VxUnit::WriteBinary(VxStringBuffer&) const {}
int VxUnit::ReadBinary(VxBinaryCursor&) { return IsBusy() ? kErrUnitBusy : 0; }
int VxUnit::LoadFromBuffer(std::u16string_view) { return IsBusy() ? kErrUnitBusy : 0; }

}  // namespace vx
