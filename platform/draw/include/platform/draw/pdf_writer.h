// A PDF file of page images: each page is one bitmap drawn over the whole page. What the
// engine prints through; it keeps Qt's PDF writer out of the engine.
#pragma once

#include <memory>
#include <string>

#include "platform/draw/draw.h"

namespace kv::draw {

class PdfWriter {
public:
    PdfWriter();
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    // Starts the file with pages of widthMm x heightMm (landscape when wider than high) at
    // dpi pixels per inch, no margins; false when the file cannot be written.
    bool Open(const std::string& path, const std::u16string& title, double widthMm, double heightMm, int dpi);
    // Adds a page showing the image over the whole page.
    void AddPage(const Bitmap& image);
    // Ends the file; also done on destruction.
    void Close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kv::draw
