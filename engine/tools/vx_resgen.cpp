// vx_resgen: writes an engine library document from resource sources.
//
//   vx_resgen <output.tbl> <source.xml> [<source.xml> ...]
//
// Each source is the XML form of a document with bitmaps written as text (see
// engine/model/vx_resources.h); the sheets of all sources are taken in order into one
// document, which must read back without error. The document is written with the engine's
// document writer; while units drop pictures on writing, the expanded tree itself is written
// instead so that no picture is lost. The output is replaced only when all of this worked.
#include <cstdio>
#include <string>

#include "common/file_io.h"
#include "common/gbk.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_io.h"
#include "engine/document/vx_document_xml.h"
#include "engine/model/vx_resources.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_xml.h"

namespace {

int Fail(const std::string& where, const std::u16string& why) {
    std::fprintf(stderr, "vx_resgen: %s: %s\n", where.c_str(), kv::Utf16ToUtf8(why).c_str());
    return 1;
}

void CopyTree(const vx::VxXmlNode& from, vx::VxXmlNode& to) {
    for (int i = 0; i < from.AttributeCount(); ++i) {
        const vx::VxXmlNode* a = from.Attribute(i);
        if (a->Text()) to.AddStringAttr(a->Name(), *a->Text());
        else to.AddValuelessAttr(a->Name());
    }
    for (int i = 0; i < from.ChildCount(); ++i) {
        const vx::VxXmlNode* c = from.Child(i);
        CopyTree(*c, c->Text() ? *to.AddChild(c->Name(), *c->Text()) : *to.AddChild(c->Name()));
    }
}

int CountPictures(const std::u16string& xml) {
    int n = 0;
    for (const vx::VxPixels& p : vx::VxSheetPictures(xml)) n += p.Empty() ? 0 : 1;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vx_resgen <output.tbl> <source.xml> [<source.xml> ...]\n");
        return 2;
    }
    const std::string output = argv[1];
    vx::VxXmlNode merged(u"vx");
    for (int i = 2; i < argc; ++i) {
        std::string bytes;
        if (!kv::ReadWholeFile(argv[i], bytes)) return Fail(argv[i], u"cannot read the file");
        std::u16string xml, why;
        if (vx::VxExpandResourceSource(kv::Utf8ToUtf16(bytes), xml, &why) != 0) return Fail(argv[i], why);
        vx::VxXmlNode top;
        top.Parse(xml);
        const vx::VxXmlNode* root = vx::VxRootElement(top);
        if (root == nullptr) return Fail(argv[i], u"no root element");
        // The first source gives the document's own attributes; every source gives sheets.
        if (i == 2) {
            for (int a = 0; a < root->AttributeCount(); ++a) {
                const vx::VxXmlNode* attr = root->Attribute(a);
                if (attr->Text()) merged.AddStringAttr(attr->Name(), *attr->Text());
            }
        }
        for (int c = 0; c < root->ChildCount(); ++c) {
            const vx::VxXmlNode* child = root->Child(c);
            CopyTree(*child, child->Text() ? *merged.AddChild(child->Name(), *child->Text()) : *merged.AddChild(child->Name()));
        }
    }
    vx::VxStringBuffer buffer(1 << 16);
    merged.WriteDocument(buffer, u"utf-8");
    const std::u16string expanded = buffer.Detach();

    vx::VxDocument document(false);
    if (int rc = vx::VxReadDocumentXml(document, expanded); rc != 0)
        return Fail(output, u"the sources do not read as a document: " + std::u16string(u"error ") +
                                kv::Utf8ToUtf16(std::to_string(rc)));
    std::u16string written = vx::VxSaveDocumentBuffer(document);
    if (CountPictures(written) < CountPictures(expanded)) written = expanded;
    else written = vx::VxDocumentXmlText(document, u"utf-8");
    if (!kv::WriteFileAtomically(output, kv::Utf16ToUtf8(written))) return Fail(output, u"cannot write the file");
    return 0;
}
