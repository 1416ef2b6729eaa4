#pragma once

#include <QByteArrayView>
#include <QString>

namespace tramora {

namespace pdf {
class PdfSource;
}

// The number of pages of a PDF file, read without any PDF library; -1 whenever it cannot
// be told. Never throws.
int GetPdfPageCount(const QString &fileName);

// The same for a file image already in memory; nothing outside the image is ever read.
int GetPdfPageCount(QByteArrayView image);

// The same for a document read through a source, a block at a time; -1 also when a read
// fails or the document changes size before the count is done.
int GetPdfPageCount(pdf::PdfSource &source);

} // namespace tramora
