#pragma once

#include <QByteArray>

namespace tramora {

// libxml2 keeps its entity loader and its default error handler process-wide. They are set
// here, once, before the first document is read: external resources other than schema files
// are refused, and nothing is printed to the console.
void prepareXmlLibrary();

// The options every untrusted document is parsed with.
int untrustedParseOptions();

// The largest index file that is read at all: real ones are a few kilobytes, and one of
// hundreds of megabytes would take gigabytes to hold.
constexpr qint64 maxIndexFileBytes = 16 * 1024 * 1024;

// True when some element of the text carries more attributes than any index file has.
// libxml2 checks an element's attributes against each other, so a few hundred thousand of
// them keep it busy for minutes; this linear look at the bytes refuses them first.
bool hasCrowdedElement(const QByteArray &text, int maxAttributes = 512);

} // namespace tramora
