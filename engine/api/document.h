// Documents as the editor, the compiler and the document window use them: the document
// and its sheets, the commit guard every command's edits go through, the editing commands,
// the undo list, loading and saving either file form, painting into the device a host
// makes over its own bitmap (VxGraphics) and printing.
// Internal to the engine: the readers and writers of the two file forms themselves
// (engine/document/vx_document_binary.h, vx_document_xml.h).
#pragma once

#include "engine/api/graphics.h"
#include "engine/document/vx_commit.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_commands.h"
#include "engine/document/vx_document_file_fields.h"
#include "engine/document/vx_document_io.h"
#include "engine/document/vx_document_paint.h"
#include "engine/document/vx_undo.h"
