// The XML form of a whole document: the root element "vx" with the document's settings,
// one "sheet" child per sheet and below it the units. Writing always produces the current
// version; reading accepts versions 343..2000 and applies the rules of older versions.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/control/vx_errors.h"
#include "engine/model/vx_xml.h"

namespace vx {

class VxDocument;
class VxStringBuffer;

// Builds the root node of the document (attributes and sheets).
void VxBuildDocumentNode(const VxDocument& document, VxXmlNode& root);
// The declaration with the encoding name ("utf-8" for files, "unicode" for buffers), then
// the tree. The tree is built and written one sheet at a time, so no more than one sheet's
// nodes are held at once.
std::u16string VxDocumentXmlText(const VxDocument& document, std::u16string_view encoding);
// The text of a file, declared "utf-8", handed to write in pieces of UTF-8 bytes: together
// the bytes of VxDocumentXmlText's text. False when write returns false (it stops there) or
// the text could not be made (no memory for it).
bool VxWriteDocumentXmlUtf8(const VxDocument& document, const std::function<bool(std::string_view)>& write);
// Whether the document's tree (VxBuildDocumentNode) writes the text the other tree writes,
// as VxXmlNode::WritesSameAs tells. The document's tree is built one sheet at a time, each
// sheet compared and dropped; every sheet is built, in order, whatever the answer.
bool VxDocumentWritesSameAs(const VxDocument& document, const VxXmlNode& other);
// Whether the two documents' trees write the same text, as VxDocumentWritesSameAs tells;
// both are built one sheet at a time, so no more than a sheet of each is held at once.
bool VxDocumentsWriteSame(const VxDocument& document, const VxDocument& other);

// Reads the root element into the document: its attributes, then its sheets, then the
// after-load step. The document should be empty. 0 or the first error; on an error the
// document holds what was read before it.
int VxReadDocumentNode(VxDocument& document, const VxXmlNode& root);
// Reads the source document into the document (which should be empty) from the tree the
// source would be written from, built one sheet at a time and each sheet read and dropped
// before the next is built: what VxReadDocumentNode gives on the source's whole tree,
// without the text between. 0 or the first error.
int VxReadDocumentTreeOf(VxDocument& document, const VxDocument& source);
// Parses the text into top and finds its root element (root, owned by top): 0, or -1185
// when the text has none or was cut off, or the parser's error. The hook, when given, is
// told of closing nodes as the parse goes (VxStreamedDocumentRead).
int VxParseDocumentXml(std::u16string text, VxXmlNode& top, const VxXmlNode*& root,
                       VxXmlNode::ParseHook* hook = nullptr);
// The same of the bytes of a UTF-8 (utf8) or GBK text (VxXmlNode::ParseBytes).
int VxParseDocumentXmlBytes(std::string_view bytes, bool utf8, VxXmlNode& top, const VxXmlNode*& root,
                            VxXmlNode::ParseHook* hook = nullptr);
// Parses the text and reads its root element; -1185 when the text has none.
int VxReadDocumentXml(VxDocument& document, std::u16string_view text);

// A read of the root element into the document while its text is parsed into top: each
// sheet (any child of the root) is read as soon as it closes and then dropped from the
// tree, so the tree holds one sheet at a time beside the document. After a parse that
// found the root, Finish gives what VxReadDocumentNode would have given on the whole tree,
// errors of the parse coming first as ever: once a child fails, the rest is parsed but not
// read. whole tells that the text cannot be read so (malformed text that gives the root an
// attribute after a child): the document then holds part of a read and is to be dropped,
// and the text read again into a fresh one from its whole tree.
class VxStreamedDocumentRead final : public VxXmlNode::ParseHook {
public:
    VxStreamedDocumentRead(VxDocument& document, const VxXmlNode& top);
    bool Closed(VxXmlNode& node) override;
    int Finish(const VxXmlNode& root, bool& whole);

private:
    VxDocument& document_;
    const VxXmlNode& top_;
    const VxXmlNode* root_ = nullptr;
    bool begun_ = false;
    bool whole_ = false;
    int attributes_ = 0;
    int rc_ = 0;
};

// The step after every successful read: units run their load handlers, the remembered
// sheet becomes active (index 0 when out of range), and a file of the current version
// leaves the document unmodified while any other version leaves it modified.
void VxFinishDocumentLoad(VxDocument& document);

}  // namespace vx
