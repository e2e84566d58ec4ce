// For the Qt layers only (printing, widgets): the image behind a bitmap, to hand a painted
// page to a Qt paint device. The engine does not include this header.
#pragma once

#include <QImage>

#include "platform/draw/draw.h"

namespace kv::draw {

const QImage& QtImage(const Bitmap& bitmap);

}  // namespace kv::draw
