// Engine start-up and tear-down: the state every document shares. Start-up sets the system
// parameters to their defaults, fills the font-name table, registers the script classes and
// built-ins, runs "consts.bas", and loads the resource libraries of the library folder (the
// engine's own folder): patterns, cursors, arrows, line icons, join icons and the shape
// libraries of "shapes.ini". A library file that is missing (or is not a plain file) is
// replaced by its built-in form (patterns, cursors, arrows) or an empty document (line and
// join icons); one that does not load is reported, and replaced the same way. Tear-down
// frees all of it. Everything runs on the host's user-interface thread.
//
// The lookups below answer from the libraries and keep answering (with empty results)
// before start-up and after tear-down.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/export.h"
#include "engine/control/vx_errors.h"
#include "engine/model/vx_resources.h"

VX_PUBLIC_BEGIN
namespace vx {

class VxDocument;
class VxSheet;
class VxUnit;
class VxScriptTable;
class VxScriptValue;

enum class VxLibrary { Patterns, Cursors, Arrows, LineIcons, JoinIcons };
inline constexpr int kVxLibraryKinds = 5;
// The file of the library in the library folder ("patterns.tbl", ...).
std::u16string_view VxLibraryFileName(VxLibrary library);

inline constexpr int kVxFirstModuleCursor = 101;
inline constexpr int kVxLastModuleCursor = 130;
inline constexpr int kVxFirstLibraryCursorId = 1001;

// What start-up could not load: the file and the error code (its text is ErrorText).
struct VxStartupProblem {
    std::u16string file;
    int32_t code = 0;
};

// Builds the shared state from the library folder (ending with "/"; empty takes the
// folder of the engine library's own file). A second call tears the first state down.
void VxStartUp(std::u16string_view libraryFolder = {});
void VxTearDown();
bool VxIsStartedUp();
// The folder of the engine library's file, ending with "/".
std::u16string VxEngineLibraryFolder();
// The library folder start-up used (where "page.tbl" and the libraries are); empty before.
const std::u16string& VxLibraryFolder();
// Files start-up could not load, in order (no message is shown at start-up).
const std::vector<VxStartupProblem>& VxStartupProblems();

// --- files of the library folder, as start-up reads them ------------------------------------
// The text of a file's bytes: UTF-16 little-endian when the second byte is 0, UTF-8 after
// the UTF-8 mark (or, with declarationDecides, when the XML declaration names UTF-8), else
// the GBK code page. Libraries are read with declarationDecides, "shapes.ini" and
// "consts.bas" without.
std::u16string VxTextOfFileBytes(const std::string& bytes, bool declarationDecides);
// The shape library files "shapes.ini" names, in order: in section "[shapes]" (any case),
// "Count=" n and then "H0=" .. "H<n-1>=" (the first of a repeated key counts; ';' starts a
// comment line). A count beyond the keys present, missing or empty names and names longer
// than 256 characters name nothing.
std::vector<std::u16string> VxShapeLibraryNames(std::u16string_view iniText);

// --- resource libraries --------------------------------------------------------------------
// The library document; null before start-up.
VxDocument* VxLibraryDocument(VxLibrary library);
// Whether the library came from its built-in form or stayed empty (its file was missing,
// a folder, or did not load).
bool VxLibraryIsBuiltIn(VxLibrary library);
int VxLibrarySheetCount(VxLibrary library);
// Sheet n of the library: arrow n, line icon n, join icon n, cursor n, pattern n + 1;
// null outside the library.
VxSheet* VxLibrarySheet(VxLibrary library, int index);
// The unit a decoration copies for library entry n: the sheet, or its only unit when it
// holds exactly one; null outside the library.
VxUnit* VxLibraryEntry(VxLibrary library, int index);

// The pattern table (entry 0 null, entry i sheet i - 1), rebuilt first when the pattern
// library was modified since it was built.
const std::vector<VxPatternInfo>& VxPatternTable();
// Pattern code 1 .. count - 1; null for 0, codes beyond the table and before start-up.
const VxPatternInfo* VxPatternByCode(int code);
// Rebuilds the pattern table from the library and clears the library's modified flag.
void VxBuildPatternTable();

// The cursor table, one entry per sheet of the cursor library.
const std::vector<VxCursorImage>& VxCursorTable();
void VxBuildCursorTable();
// Selects a cursor and returns the id of the previous one (0: none). Ids above 1000 select
// library cursor id - 1001, ids 101 to 130 a module cursor; any other id, and a library id
// beyond the table, selects none.
int VxSetCursorById(int id);
int VxCurrentCursorId();

// The sheets of the arrow, line-icon and join-icon libraries are published, in order, as
// VxDecorationLibrary() (vx_line.h), where lines take their decorations by index.
// The shape libraries named in shapes.ini are added, in load order, to VxShapeLibraries()
// (vx_shape.h), where library shapes look their sheets up; tear-down takes them out.

// The library document of that file, opened once in run mode and cached (names compared
// without regard to case); each sheet's kind name becomes its name. Null when it does not
// load. Cached documents live until tear-down.
VxDocument* VxLoadLibraryDocument(std::u16string_view fileName);

// Runs a script file: the name is expanded against the context unit's document file; an
// "http://" name is fetched. The text runs with the table given (a temporary one when
// null), the context unit marked busy meanwhile. 0, kErrSubNotFound, or the
// script's error.
int VxRunScriptFile(VxUnit* context, std::u16string_view fileName, VxScriptTable* table,
                    VxScriptValue* argument);

}  // namespace vx
VX_PUBLIC_END
