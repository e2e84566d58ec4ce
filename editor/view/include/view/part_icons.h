// The pictures of the toolbox's items: each part kind's own default look, its template's
// part painted by the engine and scaled into a square icon, made once at build time by
// part_icon_gen into the program folder ("UILayer/Toolbox/<kind>.png").
#pragma once
#include <string>

#include <QImage>

namespace kv::view {

// The side of a toolbox icon, in pixels.
inline constexpr int kPartIconSize = 35;

// Unit 0 of the template's active sheet (a part template "Default/<kind>.dll"), painted
// by the engine at its own size and scaled into a size x size icon, its proportions kept,
// centred on transparency. False, with `error` naming the template and what went wrong,
// when the file does not load, holds no part, the part has no size, or painting it leaves
// every pixel blank. The engine must be started (VxStartUp) and a QGuiApplication made.
bool RenderPartTemplateIcon(const std::string& templatePath, int size, QImage& icon, std::string& error);

// The same from a picture file (the sample picture a new picture part shows).
bool RenderPictureIcon(const std::string& picturePath, int size, QImage& icon, std::string& error);

}  // namespace kv::view
