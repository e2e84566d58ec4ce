// The drawing model as the editor, the compiler and the document window use it: units
// (texts, shapes, lines, filled units, elements, groups), sheets, the page, pictures,
// change records, the clipboard, making units without the mouse, the engine's start-up,
// its settings and its resource documents.
//
// The engine's public headers are the ones these umbrella headers include (engine/api/):
// code outside engine/ includes only them. The other headers of engine/model/ (the binary
// cursor, the XML node tree and its text helpers, the fill renderer, the graphics driver,
// downloads, the hooks into the script language, number and text helpers) belong to the
// engine alone and may change without notice.
#pragma once

#include "engine/model/vx_change.h"
#include "engine/model/vx_clipboard.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_geometry.h"
#include "engine/model/vx_group.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_list.h"
#include "engine/model/vx_page.h"
#include "engine/model/vx_path.h"
#include "engine/model/vx_picture.h"
#include "engine/model/vx_printer_settings.h"
#include "engine/model/vx_resources.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_startup.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_unit.h"
#include "engine/model/vx_unit_factory.h"
