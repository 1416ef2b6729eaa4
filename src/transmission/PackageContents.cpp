/*
 * Lists a ZIP's entries and their sizes through libzip, opening it read-only and discarding the
 * handle without writing. An entry whose stat fails or lacks its name or size makes the whole
 * answer nullopt rather than a partial list.
 */
#include "transmission/PackageContents.h"

#include "platform/PathEncoding.h"

#include <zip.h>

namespace tramora {

std::optional<QList<DeliveredFile>> filesInPackage(const QString &zipPath)
{
    int error = 0;
    // The path is converted by pathForLibraries before libzip sees it.
    zip_t *archive = zip_open(pathForLibraries(zipPath).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return std::nullopt;
    QList<DeliveredFile> files;
    bool whole = true;
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < entries && whole; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0
            || (stat.valid & (ZIP_STAT_NAME | ZIP_STAT_SIZE)) != (ZIP_STAT_NAME | ZIP_STAT_SIZE)) {
            whole = false;
            break;
        }
        DeliveredFile file;
        file.name = QString::fromUtf8(stat.name);
        file.size = qint64(stat.size);
        // The extension check ignores case, so "ATO.XML" counts as an index.
        file.isIndex = file.name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive);
        files.push_back(file);
    }
    zip_discard(archive);
    if (!whole)
        return std::nullopt;
    return files;
}

} // namespace tramora
