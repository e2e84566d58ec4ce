// Helpers of the gallery tests: a gallery file's text with entries in the gallery grid, and
// the frame and settings of a unit as the gallery dialogs leave them. Header only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/api/model.h"

namespace kv::test {

// A gallery document: one entry per name, entry k at 10 + 100 (k mod 4), 10 + 80 (k div 4),
// 80 x 60, a red rectangle framed by the element of that name.
inline std::string GalleryXml(const std::vector<std::string>& names) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<vx range=\"0,0,1024,768\">\n<sheet name=\"g\">\n";
  for (size_t k = 0; k < names.size(); ++k) {
    const int l = 10 + 100 * int(k % 4), t = 10 + 80 * int(k / 4);
    const std::string bounds = std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(l + 80) + "," +
                               std::to_string(t + 60);
    xml += "<element name=\"" + names[k] + "\" bounds=\"" + bounds + "\" protect=\"1023\" selectmode=\"1\">\n";
    xml += "<rect name=\"r\" bounds=\"" + bounds + "\" backcolor=\"$FF\" pattern=\"1\"/>\n</element>\n";
  }
  return xml + "</sheet>\n</vx>\n";
}

// Left, top, width, height.
inline std::vector<double> Frame(const vx::VxUnit& unit) {
  double l = 0, t = 0, w = 0, h = 0;
  unit.get_Left(l);
  unit.get_Top(t);
  unit.get_Width(w);
  unit.get_Height(h);
  return {l, t, w, h};
}
inline int32_t ProtectOf(const vx::VxUnit& unit) {
  int32_t value = 0;
  unit.get_Protect(value);
  return value;
}
inline int32_t SelectModeOf(const vx::VxUnit& unit) {
  int32_t value = 0;
  unit.get_SelectMode(value);
  return value;
}

}  // namespace kv::test
