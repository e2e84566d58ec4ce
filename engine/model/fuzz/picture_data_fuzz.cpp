// Fuzzes the picture data documents carry, as far as the engine decodes it without the
// drawing layer: the input is a picture file, stored as "picturedata" text on the only
// unit of a pattern sheet (an 8 x 8 line) and of a cursor sheet (a 32 x 32 rectangle),
// as a library document holds it. The sheet pictures are decoded through the picture
// decoders of every format, and the pattern and cursor tables are made from them. A
// decoded picture must hold exactly its width times its height pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/document/vx_document.h"
#include "engine/document/vx_document_xml.h"
#include "engine/model/vx_resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::u16string picture = vx::VxBitmapPictureData(std::vector<uint8_t>(data, data + size));
    const std::u16string text = u"<vx><sheet name=\"p\"><line points=\"0,0,6 8,0,2 8,8,2 0,8,3\" picturedata=\"" + picture +
                                u"\"/></sheet><sheet name=\"c\"><rect bounds=\"0,0,32,32\" origin=\"16,16\" "
                                u"backcolor=\"$FF00FF\" picturedata=\"" + picture + u"\"/></sheet></vx>";
    const std::vector<vx::VxPixels> pictures = vx::VxSheetPictures(text);
    if (pictures.size() != 2) std::abort();
    for (const vx::VxPixels& p : pictures) {
        if (!p.Empty() && p.pixels.size() != static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height))
            std::abort();
    }
    vx::VxDocument library(false);
    if (vx::VxReadDocumentXml(library, text) == 0) {
        vx::VxMakePatternTable(library, pictures);
        vx::VxMakeCursorTable(library, pictures);
    }
    return 0;
}
